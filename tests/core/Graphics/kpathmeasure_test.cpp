#include "Graphics/kpathmeasure.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(kPathMeasureTest, ContoursInTurnWithLengthAndClosing)
{
    kPath p;
    p.addRect(kRect(0, 0, 10, 20)); // closed, 60 long
    p.moveTo(100, 100);             // a lone move has no length: skipped
    p.moveTo(0, 50).lineTo(30, 50); // open, 30 long
    p.addCircle(0, 0, 10);
    kPathMeasure m(p);
    EXPECT_FLOAT_EQ(m.getLength(), 60);
    EXPECT_TRUE(m.isClosed());
    ASSERT_TRUE(m.nextContour());
    EXPECT_FLOAT_EQ(m.getLength(), 30);
    EXPECT_FALSE(m.isClosed());
    ASSERT_TRUE(m.nextContour());
    EXPECT_NEAR(m.getLength(), 2 * M_PI * 10, 0.2);
    EXPECT_FALSE(m.nextContour());
    EXPECT_EQ(m.getLength(), 0);
    EXPECT_FALSE(m.getPosTan(1, nullptr, nullptr));

    kPath open;
    open.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10);
    EXPECT_FLOAT_EQ(kPathMeasure(open, true).getLength(), 20 + std::sqrt(200.f));
}

TEST(kPathMeasureTest, PositionAndTangentAreClampedAndUnit)
{
    kPath p;
    p.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10);
    kPathMeasure m(p);
    kPoint pos, tan;
    ASSERT_TRUE(m.getPosTan(15, &pos, &tan));
    EXPECT_NEAR(pos.x, 10, 1e-4);
    EXPECT_NEAR(pos.y, 5, 1e-4);
    EXPECT_NEAR(tan.y, 1, 1e-4);
    ASSERT_TRUE(m.getPosTan(-5, &pos, &tan));
    EXPECT_EQ(pos, kPoint(0, 0));
    EXPECT_NEAR(tan.x, 1, 1e-4);
    ASSERT_TRUE(m.getPosTan(1e6f, &pos, nullptr));
    EXPECT_NEAR(pos.y, 10, 1e-4);
    EXPECT_FALSE(m.getPosTan(NAN, &pos, &tan));

    kPath circle;
    circle.addCircle(0, 0, 10);
    kPathMeasure c(circle);
    ASSERT_TRUE(c.getPosTan(c.getLength() / 4, &pos, &tan));
    EXPECT_NEAR(pos.length(), 10, 0.01);
    EXPECT_NEAR(tan.length(), 1, 1e-4);
    EXPECT_NEAR(tan.dot(pos), 0, 0.01); // tangent across the radius
}

TEST(kPathMeasureTest, SegmentsKeepLinesAndCurves)
{
    kPath p;
    p.moveTo(0, 0).lineTo(10, 0).cubicTo(15, 0, 20, 5, 20, 10);
    kPathMeasure m(p);
    kPath seg;
    ASSERT_TRUE(m.getSegment(5, 12, &seg, true));
    EXPECT_EQ(seg.verbs(),
              (QVector<kPath::Verb>{kPath::Verb::move, kPath::Verb::line, kPath::Verb::cubic}));
    EXPECT_EQ(seg.points().first(), kPoint(5, 0));
    EXPECT_NEAR(kPathMeasure(seg).getLength(), 7, 0.01);
    EXPECT_FALSE(m.getSegment(8, 4, &seg, true));
    // Appending without a move continues the path.
    kPath joined;
    joined.moveTo(0, 0);
    ASSERT_TRUE(m.getSegment(0, 5, &joined, false));
    EXPECT_EQ(joined.countVerbs(), 2);
}
