#include "Graphics/kcanvas.h"
#include "RasterEffects/OilImpl/oilbrush.h"
#include "RasterEffects/OilImpl/oilhelpers.h"
#include "simplemath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The text of what fn throws, empty when it throws nothing.
std::string thrownText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

QImage transparentImage(const int width, const int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The painted width of a column: the coverage summed down it.
double columnCoverage(const QImage& image, const int x)
{
    double sum = 0;
    for (int y = 0; y < image.height(); y++)
        sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum;
}

bool isEmpty(const QImage& image)
{
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (image.pixel(x, y) != 0)
                return false;
    return true;
}

} // namespace

// Integers give 0.5, the table's first and last entries set the values next to 0,
// and the noise never leaves its band.
TEST(OilNoise, ValuesFollowThePermutationTable)
{
    for (const float x : {-300.f, -2.f, -1.f, 0.f, 1.f, 7.f, 255.f, 256.f, 1000.f})
        EXPECT_EQ(OilHelpers::ofNoise(x), 0.5f) << x;
    EXPECT_EQ(OilHelpers::ofNoise(0.5f), 0.638427734375f);
    EXPECT_EQ(OilHelpers::ofNoise(-0.5f), 0.440673828125f);
    for (float x = -600; x < 600; x += 0.0371f) {
        const float value = OilHelpers::ofNoise(x);
        ASSERT_GE(value, 0.18f) << x;
        ASSERT_LE(value, 0.82f) << x;
    }
}

// Element counts and lengths from the bristle length; bad lengths are refused.
TEST(OilBristle, ElementsFollowTheLength)
{
    struct Case
    {
        float length;
        std::vector<float> lengths;
    };
    const Case cases[] = {
        {0.4f, {}}, {0.49f, {}},     {0.5f, {1}},           {1, {1}},
        {2, {1}},   {15, {3, 2, 1}}, {50, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const OilBristle bristle(kPoint(3, 4), c.length);
        EXPECT_EQ(bristle.getNElements(), c.lengths.size());
        EXPECT_EQ(bristle.getLengths(), c.lengths);
        EXPECT_EQ(bristle.getPositions().size(), c.lengths.size() + 1);
    }
    for (const float length : {0.f, -1.f})
        EXPECT_NE(thrownText([length]() {
                      OilBristle(kPoint(), length);
                  }).find("There bristle length should be higher than zero."),
                  std::string::npos);
    OilBristle bristle(kPoint(), 15);
    EXPECT_NE(thrownText([&bristle]() {
                  bristle.setElementsLengths({1, 2});
              }).find("as many values as elements"),
              std::string::npos);
    EXPECT_EQ(bristle.getLengths(), (std::vector<float>{3, 2, 1}));
    bristle.setElementsLengths({4, 4, 4});
    EXPECT_EQ(bristle.getLengths(), (std::vector<float>{4, 4, 4}));
}

// Dragged along +x, the joints trail at their lengths; painted, each element is as
// wide as its share of the thickness, and a bristle without elements draws nothing.
TEST(OilBristle, DragsItsTailAndTapers)
{
    OilBristle bristle(kPoint(10, 20), 15);
    bristle.updatePosition(kPoint(30, 20));
    const std::vector<float> xs = {30, 27, 25, 24};
    for (std::size_t i = 0; i < xs.size(); i++) {
        EXPECT_NEAR(bristle.getPositions()[i].x, xs[i], 1e-4) << i;
        EXPECT_NEAR(bristle.getPositions()[i].y, 20, 1e-4) << i;
    }
    QImage image = transparentImage(40, 40);
    {
        kCanvas canvas(&image);
        bristle.paint(canvas, 0xffffffffu, 3);
    }
    EXPECT_NEAR(columnCoverage(image, 28), 3, 0.15);
    EXPECT_NEAR(columnCoverage(image, 25), 2, 0.15);
    EXPECT_NEAR(columnCoverage(image, 24), 1, 0.15);
    EXPECT_EQ(columnCoverage(image, 31), 0);

    OilBristle headOnly(kPoint(10, 20), 0.4f);
    headOnly.updatePosition(kPoint(30, 20));
    EXPECT_EQ(headOnly.getPositions().size(), 1u);
    EXPECT_EQ(headOnly.getPositions()[0].x, 30);
    QImage untouched = transparentImage(40, 40);
    {
        kCanvas canvas(&untouched);
        headOnly.paint(canvas, 0xffffffffu, 3);
    }
    EXPECT_TRUE(isEmpty(untouched));
}

// The derived sizes at and between their bounds, and the bristle count and offsets
// within the ranges the density and size give.
TEST(OilBrush, SizesAndBristlesFollowTheBrushSize)
{
    struct Case
    {
        float size, thicknessFactor;
        float length, thickness, noise;
    };
    const Case cases[] = {
        {2, 0.5f, 2, 1, 0.6f}, {5, 0.8f, 5, 4, 1.5f},   {6.25f, 0.8f, 6.25f, 5, 1.875f},
        {15, 0.8f, 15, 5, 4},  {40, 0.1f, 15, 1.5f, 4},
    };
    gSeedRandOnThisThread(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        for (const float density : {0.5f, 1.f, 1.4f}) {
            const OilBrush brush(kPoint(), c.size, c.thicknessFactor, density);
            EXPECT_FLOAT_EQ(brush.getBristleLength(), c.length);
            EXPECT_FLOAT_EQ(brush.getBristleThickness(), c.thickness);
            EXPECT_FLOAT_EQ(brush.getBristleHorizontalNoise(), c.noise);
            EXPECT_GE(brush.getNBristles(), unsigned(std::floor(c.size * 1.6f * density)));
            EXPECT_LE(brush.getNBristles(), unsigned(std::floor(c.size * 1.9f * density)));
            for (const kPoint& offset : brush.getBristlesOffsets()) {
                EXPECT_LE(std::abs(offset.x), c.size / 2);
                EXPECT_LE(std::abs(offset.y), OilBrush::BRISTLE_VERTICAL_NOISE / 2);
            }
        }
    }
}

// With the same seed two brushes get the same bristles; a brush of density 0 has
// none and takes only an empty colour list.
TEST(OilBrush, BristlesRepeatWithTheSeedAndMayBeNone)
{
    gSeedRandOnThisThread(5);
    const OilBrush first(kPoint(), 20, 0.8f, 1);
    gSeedRandOnThisThread(5);
    const OilBrush second(kPoint(), 20, 0.8f, 1);
    const OilBrush third(kPoint(), 20, 0.8f, 1);
    const auto offsets = [](const OilBrush& brush) {
        std::vector<float> values;
        for (const kPoint& p : brush.getBristlesOffsets())
            values.insert(values.end(), {p.x, p.y});
        return values;
    };
    EXPECT_EQ(offsets(first), offsets(second));
    EXPECT_NE(offsets(first), offsets(third));

    OilBrush none(kPoint(), 10, 0.8f, 0);
    EXPECT_EQ(none.getNBristles(), 0u);
    QImage image = transparentImage(40, 40);
    kCanvas canvas(&image);
    for (int i = 1; i <= 4; i++) {
        none.updatePosition(kPoint(5.f * i, 5), true);
        EXPECT_TRUE(none.getBristlesPositions().empty());
        none.paint(canvas, std::vector<unsigned>(), 255);
    }
    EXPECT_NE(thrownText([&]() {
                  none.paint(canvas, {0xff000000u}, 255);
              }).find("There should be one color for each bristle in the brush."),
              std::string::npos);
}

// Along a stroke the first updates only build up the direction: heads are known
// after the second, drawn from the third. Moving along +x puts a head across the
// stroke by its x offset and behind the centre by its y offset.
TEST(OilBrush, PhasesOfAStroke)
{
    gSeedRandOnThisThread(3);
    OilBrush brush(kPoint(10, 40), 12, 0.8f, 1);
    ASSERT_GT(brush.getNBristles(), 0u);
    const std::vector<unsigned> colors(brush.getNBristles(), 0xff204080u);
    QImage image = transparentImage(80, 80);
    kCanvas canvas(&image);
    const auto step = [&](const float x) {
        brush.updatePosition(kPoint(x, 40), true);
        brush.paint(canvas, colors, 255);
    };
    step(20);
    EXPECT_TRUE(brush.getBristles().empty());
    EXPECT_TRUE(brush.getBristlesPositions().empty());
    step(30);
    EXPECT_TRUE(brush.getBristlesPositions().empty());
    ASSERT_EQ(brush.getBristles().size(), brush.getNBristles());
    // collapsed onto the heads: every joint of a bristle at one point
    for (const OilBristle& bristle : brush.getBristles())
        for (const kPoint& joint : bristle.getPositions()) {
            EXPECT_EQ(joint.x, bristle.getPositions()[0].x);
            EXPECT_EQ(joint.y, bristle.getPositions()[0].y);
        }
    EXPECT_TRUE(isEmpty(image));
    step(40);
    const auto heads = brush.getBristlesPositions();
    ASSERT_EQ(heads.size(), brush.getNBristles());
    const float noise = 0.33f * brush.getBristleHorizontalNoise();
    for (std::size_t i = 0; i < heads.size(); i++) {
        const kPoint& offset = brush.getBristlesOffsets()[i];
        EXPECT_NEAR(heads[i].x, 40 - offset.y, 1e-3) << i;
        EXPECT_NEAR(heads[i].y, 40 + offset.x, noise) << i;
    }
    EXPECT_FALSE(isEmpty(image));

    // a reset starts the phases again
    brush.resetPosition(kPoint(10, 10));
    brush.updatePosition(kPoint(20, 10), true);
    brush.updatePosition(kPoint(30, 10), true);
    EXPECT_TRUE(brush.getBristlesPositions().empty());
}

// At alpha 0 the lines are invisible, and the colours' own alpha plays no part.
TEST(OilBrush, PaintsWithTheGivenAlphaOnly)
{
    const auto paintStroke = [](const unsigned color, const unsigned char alpha) {
        gSeedRandOnThisThread(9);
        OilBrush brush(kPoint(5, 30), 10, 0.8f, 1);
        const std::vector<unsigned> colors(brush.getNBristles(), color);
        QImage image = transparentImage(60, 60);
        kCanvas canvas(&image);
        for (int i = 1; i <= 6; i++) {
            brush.updatePosition(kPoint(5.f + 6 * i, 30), true);
            brush.paint(canvas, colors, alpha);
        }
        return image;
    };
    EXPECT_TRUE(isEmpty(paintStroke(0xff336699u, 0)));
    const QImage opaque = paintStroke(0xff336699u, 200);
    EXPECT_FALSE(isEmpty(opaque));
    EXPECT_EQ(paintStroke(0x10336699u, 200), opaque);
}
