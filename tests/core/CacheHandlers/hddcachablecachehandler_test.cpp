/*
 * Checks how a cache handler keeps containers by frame range: which ranges it accepts, how it
 * finds them, what freeing one removes and how it paints them on a timeline. Painting is tested on
 * a small transparent image whose pixels are read back by column. Colours tell the state of a
 * container, and alpha tells how many rectangles covered the column.
 */
#include "CacheHandlers/memorydatahandler.h"
#include "cachetestsupport.h"

#include <QPainter>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

TEST(HddCachableCacheHandlerTest, KeepsDisjointRangesAndFindsFrames)
{
    HddCachableCacheHandler handler;
    const QImage image = cachetest::patternImage(1, 1);
    const auto a = cachetest::addImageCont(handler, {0, 4}, image);
    const auto b = cachetest::addImageCont(handler, {10, 10}, image);
    ASSERT_TRUE(a && b);
    // Ranges include both ends, so {4, 6} is refused for sharing frame 4 with the first container.
    // {-3, 20} is refused for covering both.
    EXPECT_EQ(cachetest::addImageCont(handler, {4, 6}, image), nullptr);
    EXPECT_EQ(cachetest::addImageCont(handler, {-3, 20}, image), nullptr);
    EXPECT_EQ(cachetest::addImageCont(handler, iValueRange::INVALID, image), nullptr);
    EXPECT_EQ(handler.count(), 2);

    struct Case
    {
        int frame;
        HddCachableRangeCont* at;
        HddCachableRangeCont* atOrBefore;
    };
    // Frame 5 lies in the gap, so nothing is at it but the first container comes before it. Frame
    // -1 has nothing before it either.
    const Case cases[] = {{-1, nullptr, nullptr}, {0, a, a},  {4, a, a},       {5, nullptr, a},
                          {9, nullptr, a},        {10, b, b}, {11, nullptr, b}};
    for (const auto& c : cases) {
        EXPECT_EQ(handler.getContainerAtFrame(c.frame), c.at) << c.frame;
        EXPECT_EQ(handler.getContainerAtOrBeforeFrame(c.frame), c.atOrBefore) << c.frame;
    }
}

TEST(HddCachableCacheHandlerTest, FreedContainerLeavesOnlyItsOwnEntry)
{
    MemoryDataHandler memory;
    HddCachableCacheHandler handler;
    const QImage image = cachetest::patternImage(10, 10);
    const auto kept = cachetest::addImageCont(handler, {0, 4}, image);
    // Refused by the handler because it overlaps: freeing it must not remove kept.
    const auto refused =
        StdSelfRef::sCreate<ImageCacheContainer>(image, iValueRange{2, 3}, &handler);
    ASSERT_FALSE(handler.addContainer(refused));
    // The image has 10 * 10 pixels of 4 bytes, which makes 400 bytes.
    EXPECT_EQ(refused->free_RAM_k(), 400);
    EXPECT_EQ(handler.getContainerAtFrame(2), kept);

    const auto gone = cachetest::addImageCont(handler, {5, 5}, image);
    // A weak reference is needed because gone is a plain pointer. Freeing data that was never
    // saved drops the container from the handler, so gone must not be used after that call.
    std::weak_ptr<StdSelfRef> goneWeak = gone->ref<StdSelfRef>();
    EXPECT_EQ(gone->free_RAM_k(), 400);
    EXPECT_TRUE(goneWeak.expired());
    EXPECT_EQ(handler.count(), 1);
}

// Columns of the strip: how many rectangles covered each, and in which colour.
struct Strip
{
    QImage image;
    int alphaAt(const int x) const { return qAlpha(image.pixel(x, 0)); }
    QRgb colourAt(const int x) const { return image.pixel(x, 0); }
};

Strip paintStrip(const HddCachableCacheHandler& handler, const QRectF& rect, const int start,
                 const int end, const qreal unit = 1, const int maxX = 1073741823)
{
    // The image is 4 pixels wider than the strip, so columns past its right edge can be read too.
    Strip strip{QImage(qCeil(rect.right()) + 4, 4, QImage::Format_ARGB32)};
    strip.image.fill(Qt::transparent);
    QPainter p(&strip.image);
    // Plus adds the alpha of what is drawn, so one rectangle gives 75 and two overlapping ones
    // 150, while a gap stays at 0.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    handler.drawCacheOnTimeline(&p, rect, start, end, unit, maxX);
    p.end();
    return strip;
}

TEST(HddCachableCacheHandlerTest, TimelineRectanglesTouchWithoutGaps)
{
    HddCachableCacheHandler handler;
    const QImage image = cachetest::patternImage(1, 1);
    // Twenty containers of 5 frames cover 0 to 99 without a gap, so each column checked below must
    // be painted exactly once.
    for (int f = 0; f < 100; f += 5)
        cachetest::addImageCont(handler, {f, f + 4}, image);

    struct Case
    {
        qreal width;
        int start;
        int end;
    };
    // Fractional pixels per frame make every rounding choice show up.
    const Case cases[] = {{200, 0, 99}, {333, 0, 99}, {157.3, 3, 71}, {1000, 10, 40}};
    for (const auto& c : cases) {
        const Strip strip = paintStrip(handler, QRectF(0, 0, c.width, 4), c.start, c.end);
        const int right = qRound(c.width);
        // The last column is left out. For a width of 157.3 the right edge rounds to 157 and
        // columns 0 to 155 are checked.
        for (int x = 0; x < right - 1; x++) {
            // Plus composition doubles the alpha where two rectangles overlap.
            ASSERT_EQ(strip.alphaAt(x), 75) << "column " << x << " of width " << c.width;
        }
    }
    // A strip of 100 frames 200 pixels wide gives each frame 2 pixels.
    const Strip strip = paintStrip(handler, QRectF(0, 0, 200, 4), 0, 99);
    // Frames 0 to 4 take columns 0 to 9, so column 9 is the last one of the first container.
    EXPECT_EQ(strip.colourAt(9), qRgba(0, 255, 0, 75));
}

TEST(HddCachableCacheHandlerTest, TimelineColoursCutAndEmptyStrip)
{
    HddCachableCacheHandler handler;
    const QImage image = cachetest::patternImage(4, 4);
    const auto inMemory = cachetest::addImageCont(handler, {0, 4}, image);
    const auto used = cachetest::addImageCont(handler, {5, 9}, image);
    const auto onDisk = cachetest::addImageCont(handler, {10, 14}, image);
    used->incInUse();
    onDisk->setDataInMemory(false);
    Q_UNUSED(inMemory)

    const Strip strip = paintStrip(handler, QRectF(0, 0, 40, 4), 0, 19);
    // Twenty frames in 40 pixels give each frame 2 pixels, so the containers start at columns 0,
    // 10 and 20. Data in memory is green, in use red and out of memory blue, and column 31 lies
    // past them all.
    EXPECT_EQ(strip.colourAt(1), qRgba(0, 255, 0, 75));
    EXPECT_EQ(strip.colourAt(11), qRgba(255, 0, 0, 75));
    EXPECT_EQ(strip.colourAt(21), qRgba(0, 0, 255, 75));
    EXPECT_EQ(strip.alphaAt(31), 0);

    // The limit of 15 cuts the red rectangle, which would otherwise reach column 19.
    const Strip cut = paintStrip(handler, QRectF(0, 0, 40, 4), 0, 19, 1, 15);
    EXPECT_EQ(cut.alphaAt(14), 75);
    EXPECT_EQ(cut.alphaAt(15), 0);

    // Seconds of sound on a timeline of 2 frames per second.
    const Strip seconds = paintStrip(handler, QRectF(0, 0, 40, 4), 0, 39, 2);
    // Forty frames in 40 pixels give one pixel each. With a unit of 2 the range 0 to 4 stands for
    // frames 0 to 9, so the colour changes at column 10.
    EXPECT_EQ(seconds.colourAt(9), qRgba(0, 255, 0, 75));
    EXPECT_EQ(seconds.colourAt(10), qRgba(255, 0, 0, 75));

    // An end before the start is an empty span and paints nothing.
    const Strip reversed = paintStrip(handler, QRectF(0, 0, 40, 4), 10, 9);
    for (int x = 0; x < 40; x++)
        ASSERT_EQ(reversed.alphaAt(x), 0);
}

} // namespace
