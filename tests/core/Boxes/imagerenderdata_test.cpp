/*
 * Checks the two ways image render data reaches its parent layer. Without effects or forced
 * rasterizing, aboutToProcess already finishes the data: the source image is shared as the result
 * and a render transform places it. Otherwise the data stays in processing until process() draws
 * the pixels. The last tests follow an image borrowed from a cache container, which gets it back
 * during aboutToProcess while the data keeps a reference.
 */
#include "Boxes/imagecontainerrenderdata.h"
#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/imagecachecontainer.h"
#include "Graphics/kcanvas.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcaller.h"
#include "framerange.h"

#include <gtest/gtest.h>

namespace {

// Supplies its image only when asked, as a box whose file decodes late would.
class LateImageRenderData : public ImageContainerRenderData
{
public:
    explicit LateImageRenderData(const QImage& source = QImage())
        : ImageContainerRenderData(nullptr), mSource(source)
    {
        fOpacity = 100;
        fMaxBoundsRect = QRect(-5000, -5000, 20000, 20000);
    }

    // Counts the requests, so a test can tell a loaded image from one that was already in place.
    // With the default source the image stays null.
    void loadImageFromHandler() override
    {
        mLoads++;
        fImage = mSource;
    }

    int loads() const { return mLoads; }

private:
    QImage mSource;
    int mLoads = 0;
};

std::shared_ptr<LateImageRenderData> makeData(const QImage& source = QImage())
{
    return StdSelfRef::sCreate<LateImageRenderData>(source);
}

// Neighbouring pixels always differ, with blue at (0, 0) where the sum is even, so an image placed
// one pixel off does not compare equal.
QImage checker(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            image.setPixel(x, y, (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 255, 255));
    }
    return image;
}

QImage drawnOnParent(BoxRenderData& data)
{
    QImage parent(64, 64, QImage::Format_ARGB32_Premultiplied);
    parent.fill(Qt::transparent);
    kCanvas canvas(&parent);
    data.drawOnParentLayer(&canvas);
    return parent;
}

void addEffect(BoxRenderData& data)
{
    data.effectsRenderer().add(
        std::make_shared<RasterEffectCaller>(HardwareSupport::cpuOnly, true, QMargins()));
}

} // namespace

TEST(ImageRenderData, DirectDrawHandsTheImageItselfOverThroughTheTotalTransform)
{
    const QImage image = checker(6, 4);
    const auto data = makeData(image);
    // The call made last applies first: a point is rotated, then moved, so (u, v) lands at (10.5 -
    // v, 20 + u) and the corner (6, 0) at (10.5, 26).
    data->fTotalTransform = QMatrix().translate(10.5, 20).rotate(90);
    data->fBaseMargin = QMargins(2, 2, 2, 2);
    TaskScheduler scheduler{1};
    data->queTask();
    scheduler.waitTillFinished();

    EXPECT_EQ(data->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(data->loads(), 1);
    EXPECT_EQ(data->fRelBoundingRect, QRectF(0, 0, 6, 4));
    // Equal cache keys mean the same shared pixel data, which comparing the images by value would
    // not prove.
    EXPECT_EQ(data->fRenderedImage.cacheKey(), image.cacheKey()) << "shared, not drawn";
    EXPECT_TRUE(data->fUseRenderTransform);
    EXPECT_TRUE(data->fAntialias);
    EXPECT_EQ(data->fBaseMargin, QMargins());
    // the rotated image covers x in [6.5, 10.5], y in [20, 26]: no margins
    EXPECT_EQ(data->fGlobalRect, QRect(QPoint(6, 20), QPoint(10, 25)));
    // The render transform expects the image placed at the global rectangle's corner, here (6,
    // 20). So (6, 0) goes in as (12, 20) and must come out at (10.5, 26), as the total transform
    // alone gives.
    const QPoint origin = data->fGlobalRect.topLeft();
    for (const QPointF uv : {QPointF(0, 0), QPointF(6, 0), QPointF(3, 4)}) {
        EXPECT_EQ(data->fRenderTransform.map(uv + origin), data->fTotalTransform.map(uv)) << uv.x();
    }
}

TEST(ImageRenderData, DirectDrawPlacesPixelsAsTheCpuStepDoes)
{
    // At a whole-pixel offset both roads must give the same pixels on the parent.
    const QImage image = checker(5, 3);
    const auto direct = makeData(image);
    const auto drawn = makeData(image);
    for (const auto& data : {direct, drawn}) {
        data->fTotalTransform = QMatrix().translate(7, 9);
        data->fFilterQuality = kFilterQuality::none;
    }
    // The only setting that differs between the two. It leaves the second one in processing, so
    // process() has to be called for it, while the first is ready to draw after aboutToProcess.
    drawn->fForceRasterize = true;
    direct->aboutToProcess(Hardware::cpu);
    drawn->aboutToProcess(Hardware::cpu);
    ASSERT_EQ(drawn->getState(), kTaskBase::PROCESSING);
    drawn->process();
    EXPECT_FALSE(drawn->fUseRenderTransform);
    EXPECT_EQ(drawnOnParent(*direct), drawnOnParent(*drawn));
    EXPECT_EQ(drawnOnParent(*direct).pixel(7, 9), image.pixel(0, 0));
}

TEST(ImageRenderData, ScaledPreviewPlacesTheImageInScaledPixels)
{
    const auto data = makeData(checker(8, 8));
    data->fTotalTransform = QMatrix().translate(20, 40);
    data->fResolutionScale = QMatrix().scale(0.5, 0.5);
    data->aboutToProcess(Hardware::cpu);
    // The offset (20, 40) halves to (10, 20) and the 8 pixels to 4. QRect's second corner is
    // inclusive, hence (13, 23), while the image's far corner below maps to (14, 24).
    EXPECT_EQ(data->fGlobalRect, QRect(QPoint(10, 20), QPoint(13, 23)));
    EXPECT_EQ(data->fRenderTransform.map(QPointF(10 + 8, 20 + 8)), QPointF(14, 24));
}

TEST(ImageRenderData, WithoutAnImageTheDirectDrawFinishesEmpty)
{
    const auto data = makeData();
    data->aboutToProcess(Hardware::cpu);
    EXPECT_EQ(data->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(data->fRelBoundingRect, QRectF(0, 0, 0, 0));
    EXPECT_TRUE(data->fRenderedImage.isNull());
    // Data that was never prepared serves as the reference: finishing without an image must not
    // change what the parent shows.
    EXPECT_EQ(drawnOnParent(*data), drawnOnParent(*makeData()));
}

TEST(ImageRenderData, EffectsOrRasterizingKeepTheCpuStep)
{
    struct Case
    {
        const char* name;
        bool rasterize;
        bool effect;
    };
    // Each case turns on one reason alone, so either must be enough to keep the data out of the
    // direct draw.
    for (const Case c : {Case{"rasterize flag", true, false}, Case{"raster effect", false, true}}) {
        const auto data = makeData(checker(4, 4));
        data->fForceRasterize = c.rasterize;
        if (c.effect)
            addEffect(*data);
        data->aboutToProcess(Hardware::cpu);
        EXPECT_EQ(data->getState(), kTaskBase::PROCESSING) << c.name;
        EXPECT_FALSE(data->fUseRenderTransform) << c.name;
        EXPECT_TRUE(data->fRenderedImage.isNull()) << c.name;
        EXPECT_TRUE(data->dataSetDone()) << c.name;
    }
}

TEST(ImageRenderData, OnlyAFilteredDrawSmoothsScaledPixels)
{
    // Two pixels, blue and white, scaled eight times: nearest sampling keeps the
    // two colours, a filtering paint blends them across the middle.
    for (const auto quality : {kFilterQuality::none, kFilterQuality::low}) {
        const auto data = makeData(checker(2, 1));
        data->fTotalTransform = QMatrix().scale(8, 8);
        data->fFilterQuality = quality;
        // A direct draw would hand over the 2 x 1 source unscaled, leaving no smoothed pixels to
        // count.
        data->fForceRasterize = true;
        data->aboutToProcess(Hardware::cpu);
        data->process();
        QSet<QRgb> colours;
        // Row 3 lies inside the eight scaled rows. Unfiltered, it holds eight blue and eight white
        // pixels, so the set ends with two colours.
        for (int x = 0; x < data->fRenderedImage.width(); x++)
            colours << data->fRenderedImage.pixel(x, 3);
        if (quality == kFilterQuality::none)
            EXPECT_EQ(colours.size(), 2);
        else
            EXPECT_GT(colours.size(), 3);
    }
}

TEST(ImageContainerRenderData, BorrowsAPooledCopyAndGivesItBack)
{
    // Declared before the container, which is given its address, so it is destroyed after it.
    HddCachableCacheHandler handler;
    const QImage image = checker(4, 4);
    const auto container =
        StdSelfRef::sCreate<ImageCacheContainer>(image, iValueRange{0, 0}, &handler);
    const auto data = makeData();
    data->setContainer(container.get());
    EXPECT_EQ(data->fImage, image);
    EXPECT_NE(data->fImage.cacheKey(), image.cacheKey()) << "a copy, not the container's own";
    data->aboutToProcess(Hardware::cpu);
    EXPECT_EQ(data->loads(), 0) << "the image was in place";
    // The copy is back in the pool once the data is prepared. The data's own reference shares the
    // same pixels, so the next borrower gets an equal cache key and the count drops to 0 again.
    EXPECT_EQ(container->imageCopyCount(), 1);
    EXPECT_FALSE(data->fImage.isNull()) << "the data keeps its own reference";

    const auto next = makeData();
    next->setContainer(container.get());
    EXPECT_EQ(next->fImage.cacheKey(), data->fImage.cacheKey()) << "the pooled copy is reused";
    EXPECT_EQ(container->imageCopyCount(), 0);
}

TEST(ImageContainerRenderData, NullContainerOrAGoneOneChangesNothing)
{
    HddCachableCacheHandler handler;
    auto container =
        StdSelfRef::sCreate<ImageCacheContainer>(checker(3, 3), iValueRange{0, 0}, &handler);
    const auto data = makeData();
    data->setContainer(container.get());
    const QImage taken = data->fImage;
    data->setContainer(nullptr);
    EXPECT_EQ(data->fImage.cacheKey(), taken.cacheKey());

    // The container goes away between borrowing and preparing. The data must still finish with the
    // image it took, handing on the same pixels rather than a copy.
    container.reset();
    data->aboutToProcess(Hardware::cpu);
    EXPECT_EQ(data->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(data->fRenderedImage.cacheKey(), taken.cacheKey());
}
