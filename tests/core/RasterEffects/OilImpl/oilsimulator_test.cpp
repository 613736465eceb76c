#include "RasterEffects/OilImpl/oilsimulator.h"
#include "simplemath.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Two colours side by side with a soft disc: something to paint.
QImage sceneImage(const int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, size / 2, size, QColor(220, 180, 30));
    painter.setBrush(QColor(30, 160, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size / 2.0, size / 2.0), size / 4.0, size / 4.0);
    return image;
}

QImage blank(const int width, const int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

struct Painting
{
    QImage result;
    std::vector<float> sizes;
    uint32_t traces;
};

// A whole painting, seeded, between the effect's default brush sizes.
Painting paint(const QImage& image, const quint32 seed)
{
    gSeedRandOnThisThread(seed);
    Painting painting{blank(image.width(), image.height()), {}, 0};
    OilSimulator simulator(&painting.result, false, false);
    simulator.smallerBrushSize = 16;
    simulator.biggerBrushSize = 64;
    simulator.setImage(image, true);
    for (int i = 0; i < 10000 && !simulator.isFinished(); i++) {
        if (painting.sizes.empty() || painting.sizes.back() != simulator.averageSize())
            painting.sizes.push_back(simulator.averageSize());
        // the list a search works from, kept up to date stroke by stroke, is the one a
        // full scan of the painting gives
        const auto scanned = simulator.badPixelsByFullScan();
        simulator.update(false);
        if (i > 0)
            EXPECT_EQ(simulator.badPixels(), scanned) << "stroke " << i;
        else
            EXPECT_EQ(simulator.badPixelCount(), uint32_t(image.width() * image.height()));
    }
    EXPECT_TRUE(simulator.isFinished());
    painting.traces = simulator.tracesPainted();
    // after the end an update changes nothing
    const QImage done = painting.result.copy();
    simulator.update(false);
    EXPECT_EQ(painting.result, done);
    EXPECT_TRUE(simulator.isFinished());
    return painting;
}

} // namespace

// A painting ends, shrinking its brush from 64 to 16 one step at a time, and
// repeats byte for byte with the same seed; its list of badly painted pixels
// stays that of a full scan after every stroke.
TEST(OilSimulator, PaintingEndsAndRepeatsWithTheSeed)
{
    const QImage image = sceneImage(96);
    const Painting first = paint(image, 21);
    EXPECT_GT(first.traces, 0u);
    EXPECT_NE(first.result, blank(96, 96));
    const std::vector<float> sizes = {64, 49.23f, 37.87f, 29.13f, 22.41f, 17.24f, 16};
    ASSERT_EQ(first.sizes.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); i++)
        EXPECT_NEAR(first.sizes[i], sizes[i], 0.01) << i;
    const Painting again = paint(image, 21);
    EXPECT_EQ(again.result, first.result);
    EXPECT_EQ(again.traces, first.traces);
}

// The first search after a fresh start sees every pixel badly painted; pure red
// stays badly painted even over a pure red image, its green being the background's.
TEST(OilSimulator, BadlyPaintedPixels)
{
    QImage painted = blank(32, 32);
    {
        gSeedRandOnThisThread(2);
        OilSimulator simulator(&painted, false, false);
        simulator.setImage(sceneImage(32), true);
        simulator.update(false);
        EXPECT_EQ(simulator.badPixelCount(), 32u * 32u);
    }

    QImage red(32, 32, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    OilSimulator onRed(&painted, false, false);
    onRed.setImage(red, true);
    painted.fill(QColor(255, 0, 0));
    onRed.setImage(red, false);
    onRed.update(false);
    EXPECT_EQ(onRed.badPixelCount(), 32u * 32u);
}

// An image without pixels is finished at once, with nothing to pick from.
TEST(OilSimulator, EmptyImageFinishesAtOnce)
{
    QImage painted;
    OilSimulator simulator(&painted, true, false);
    simulator.setImage(QImage(), true);
    EXPECT_TRUE(simulator.isFinished());
    simulator.update(true);
    EXPECT_EQ(simulator.tracesPainted(), 0u);
}
