#include "Graphics/kpathmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
void expectPoint(const kPoint& p, const kPoint& e, float tol = 1e-4f)
{
    EXPECT_NEAR(p.x, e.x, tol);
    EXPECT_NEAR(p.y, e.y, tol);
}
} // namespace

TEST(kPathMeasure, WalksContoursWithLengthsAndClosedFlags)
{
    kPath path;
    path.addRect(kRect::fromXYWH(0, 0, 10, 5));
    path.moveTo(100, 100); // a lone point has no length and is skipped
    path.moveTo(0, 20);
    path.lineTo(3, 24);
    path.lineTo(3, 24);
    kPathMeasure meas(path);
    EXPECT_EQ(meas.contourCount(), 2);
    EXPECT_FLOAT_EQ(meas.getLength(), 30);
    EXPECT_TRUE(meas.isClosed());
    ASSERT_TRUE(meas.nextContour());
    EXPECT_FLOAT_EQ(meas.getLength(), 5);
    EXPECT_FALSE(meas.isClosed());
    EXPECT_FALSE(meas.nextContour());
    EXPECT_EQ(meas.getLength(), 0);
    EXPECT_FALSE(meas.getPosTan(1, nullptr, nullptr));

    kPathMeasure forced(path, true);
    ASSERT_TRUE(forced.nextContour());
    EXPECT_FLOAT_EQ(forced.getLength(), 10);
    EXPECT_TRUE(forced.isClosed());
}

TEST(kPathMeasure, PositionsAndTangentsClampToTheContour)
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    kPathMeasure meas(path);
    struct Case
    {
        float dist;
        kPoint pos;
        kPoint tan;
    };
    const Case cases[] = {
        {-5, {0, 0}, {1, 0}},  {0, {0, 0}, {1, 0}},    {4, {4, 0}, {1, 0}},
        {15, {10, 5}, {0, 1}}, {20, {10, 10}, {0, 1}}, {1e30f, {10, 10}, {0, 1}},
    };
    for (const auto& c : cases) {
        kPoint pos, tan;
        ASSERT_TRUE(meas.getPosTan(c.dist, &pos, &tan)) << c.dist;
        expectPoint(pos, c.pos);
        expectPoint(tan, c.tan);
    }
    EXPECT_FALSE(meas.getPosTan(std::nanf(""), nullptr, nullptr));
}

TEST(kPathMeasure, CurvesMeasureCloseToTheirTrueLength)
{
    kPath circle;
    circle.addCircle(0, 0, 50);
    kPathMeasure meas(circle);
    EXPECT_NEAR(meas.getLength(), 2 * M_PI * 50, 0.05);
    for (float d = 0; d < meas.getLength(); d += 13.7f) {
        kPoint pos, tan;
        ASSERT_TRUE(meas.getPosTan(d, &pos, &tan));
        EXPECT_NEAR(pos.length(), 50, 0.05);
        EXPECT_NEAR(tan.length(), 1, 1e-5);
        EXPECT_NEAR(pos.dot(tan), 0, 0.1); // cubics only approximate a circle
    }
    // A control on its node still gives a tangent there.
    kPath cusp;
    cusp.moveTo(0, 0);
    cusp.cubicTo(0, 0, 10, 10, 20, 0);
    kPathMeasure cm(cusp);
    kPoint pos, tan;
    ASSERT_TRUE(cm.getPosTan(0, &pos, &tan));
    expectPoint(tan, kPoint(std::sqrt(0.5f), std::sqrt(0.5f)));
}

TEST(kPathMeasure, NonFiniteContoursAreSkipped)
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(std::numeric_limits<float>::infinity(), 0);
    path.moveTo(0, 0);
    path.quadTo(std::nanf(""), 1, 2, 2);
    path.moveTo(0, 0);
    path.lineTo(0, 7);
    kPathMeasure meas(path);
    EXPECT_EQ(meas.contourCount(), 1);
    EXPECT_FLOAT_EQ(meas.getLength(), 7);
}
