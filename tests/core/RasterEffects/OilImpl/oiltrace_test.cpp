#include "Graphics/kcanvas.h"
#include "RasterEffects/OilImpl/oiltrace.h"
#include "simplemath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

QImage filledImage(const int width, const int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

std::string paintFailure(OilTrace& trace, const bool stepwise)
{
    QImage image = filledImage(8, 8, Qt::transparent);
    kCanvas canvas(&image);
    try {
        if (stepwise)
            trace.paintStep(canvas, 0);
        else
            trace.paint(canvas);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

} // namespace

// Alphas fall by 255 / steps, at most 25 a step; a stroke asked for no steps
// still has its first point.
TEST(OilTrace, AlphasFallAlongTheStroke)
{
    gSeedRandOnThisThread(1);
    const OilTrace ten(kPoint(5, 5), 10, 2);
    EXPECT_EQ(ten.getTrajectoryAphas(),
              (std::vector<unsigned char>{255, 230, 205, 180, 155, 130, 105, 80, 55, 30}));
    const OilTrace eleven(kPoint(5, 5), 11, 2);
    EXPECT_EQ(eleven.getTrajectoryAphas(),
              (std::vector<unsigned char>{255, 231, 208, 185, 162, 139, 115, 92, 69, 46, 23}));
    const OilTrace hundred(kPoint(5, 5), 100, 2);
    ASSERT_EQ(hundred.getNSteps(), 100u);
    const auto& alphas = hundred.getTrajectoryAphas();
    EXPECT_EQ((std::vector<unsigned char>(alphas.end() - 3, alphas.end())),
              (std::vector<unsigned char>{7, 5, 2}));
    EXPECT_LT(alphas[93], OilTrace::MIN_ALPHA);
    EXPECT_GE(alphas[92], OilTrace::MIN_ALPHA);
    // steps two pixels apart
    const auto& points = hundred.getTrajectoryPositions();
    for (std::size_t i = 1; i < points.size(); i++)
        ASSERT_NEAR(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y), 2,
                    1e-3);
    const OilTrace none(kPoint(3, 4), 0, 2);
    ASSERT_EQ(none.getNSteps(), 1u);
    EXPECT_EQ(none.getTrajectoryAphas()[0], 255);
    EXPECT_EQ(none.getTrajectoryPositions()[0].x, 3);
}

// A given trajectory needs a point and one alpha per point; painting needs the
// bristle colours first.
TEST(OilTrace, RefusesWhatItCannotPaint)
{
    const auto failure = [](const std::vector<kPoint>& points,
                            const std::vector<unsigned char>& alphas) -> std::string {
        try {
            OilTrace(points, alphas);
        } catch (const std::exception& e) {
            return e.what();
        }
        return std::string();
    };
    EXPECT_NE(failure({}, {}).find("The trace should have at least one step."), std::string::npos);
    EXPECT_NE(failure({kPoint(), kPoint(1, 1)}, {255}).find("should have the same size"),
              std::string::npos);
    OilTrace trace({kPoint(1, 1), kPoint(3, 1)}, {255, 200});
    for (const bool stepwise : {false, true})
        EXPECT_NE(paintFailure(trace, stepwise).find("run calculateBristleColors"),
                  std::string::npos);
}

// Over one colour the average is that colour, opaque; the first steps paint the
// initial colours, later ones drift by the mixing strength towards what is painted
// under them; outside the image and on the background nothing is picked.
TEST(OilTrace, PicksAndMixesColours)
{
    gSeedRandOnThisThread(4);
    std::vector<kPoint> points;
    std::vector<unsigned char> alphas;
    for (int i = 0; i < 12; i++) {
        points.emplace_back(4.f + 2 * i, 16);
        alphas.push_back(255);
    }
    OilTrace trace(points, alphas);
    trace.setBrushSize(6, 0.8f, 1);
    ASSERT_GT(trace.getNBristles(), 0u);
    const QImage image = filledImage(40, 32, QColor(200, 100, 50));
    const QImage painted = filledImage(40, 32, QColor(0, 0, 255));
    trace.calculateAverageColor(image);
    EXPECT_EQ(trace.getAverageColor(), qRgba(200, 100, 50, 255));
    trace.calculateBristleColors(painted, 0);
    const auto& colors = trace.getBristleColors();
    ASSERT_EQ(colors.size(), 12u);
    EXPECT_TRUE(trace.getBristlePositions()[1].empty());
    for (unsigned s = 1; s < OilTrace::TYPICAL_MIX_STARTING_STEP; s++)
        EXPECT_EQ(colors[s], colors[0]) << s;
    for (unsigned i = 0; i < trace.getNBristles(); i++) {
        const unsigned initial = colors[4][i];
        // close to the average's hue, varied in brightness
        EXPECT_NEAR(qRed(initial), 200, 30) << i;
        const unsigned mixed = colors[5][i];
        EXPECT_EQ(qBlue(mixed), int(0.012f * 255 + (1 - 0.012f) * float(qBlue(initial))));
        EXPECT_EQ(qRed(mixed), int((1 - 0.012f) * float(qRed(initial))));
        EXPECT_GT(qBlue(colors[11][i]), qBlue(mixed));
    }

    // a transparent image gives no average; the painted background gives nothing
    OilTrace bare(points, alphas);
    bare.setBrushSize(6, 0.8f, 1);
    bare.calculateAverageColor(filledImage(40, 32, Qt::transparent));
    EXPECT_EQ(bare.getAverageColor(), 0u);
    bare.calculateBristleColors(filledImage(40, 32, Qt::transparent), 0);
    for (const auto& step : bare.getBristlePaintedColors())
        for (const unsigned color : step)
            EXPECT_EQ(color, 0u);
    for (const unsigned color : bare.getBristleColors().back())
        EXPECT_EQ(color, qRgba(0, 0, 0, 255));
}

// Painting step by step in order gives the same picture as the whole stroke, and
// a step past the end does nothing.
TEST(OilTrace, StepsAddUpToTheWholeStroke)
{
    gSeedRandOnThisThread(8);
    OilTrace trace(kPoint(30, 30), 20, 2);
    trace.setBrushSize(8, 0.8f, 1);
    const QImage image = filledImage(60, 60, QColor(20, 160, 90));
    trace.calculateAverageColor(image);
    trace.calculateBristleColors(filledImage(60, 60, Qt::transparent), 0);
    QImage whole = filledImage(60, 60, Qt::transparent);
    QImage steps = whole;
    QImage buffer = whole;
    {
        kCanvas canvas(&whole);
        trace.paint(canvas);
    }
    {
        kCanvas canvas(&steps);
        kCanvas bufferCanvas(&buffer);
        for (unsigned s = 0; s <= trace.getNSteps(); s++)
            trace.paintStep(canvas, s, bufferCanvas);
    }
    EXPECT_NE(whole, filledImage(60, 60, Qt::transparent));
    EXPECT_EQ(steps, whole);
    // the buffer holds the clearly visible steps opaquely
    bool opaque = false;
    for (int y = 0; y < 60 && !opaque; y++)
        for (int x = 0; x < 60 && !opaque; x++)
            opaque = qAlpha(buffer.pixel(x, y)) == 255;
    EXPECT_TRUE(opaque);
}
