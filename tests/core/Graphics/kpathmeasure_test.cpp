/*
 * Measures paths whose lengths can be worked out by hand, then curves compared with a reference,
 * to pin how kPathMeasure steps through contours, finds positions and tangents, and cuts out
 * segments. A measure starts on the first contour that has a length, and nextContour moves on
 * until none is left. Distances are arc lengths within the current contour. For cubics,
 * PolylineReference supplies the expected positions by summing short chords in double precision.
 */
#include "Graphics/kpathmeasure.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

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
    // Past the last contour nothing is current, so the length reads 0 and no position can be
    // found.
    EXPECT_EQ(m.getLength(), 0);
    EXPECT_FALSE(m.getPosTan(1, nullptr, nullptr));

    kPath open;
    open.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10);
    // Forcing the path closed adds the straight way back from (10, 10) to the start: 10 + 10 +
    // 14.14 = 34.14.
    EXPECT_FLOAT_EQ(kPathMeasure(open, true).getLength(), 20 + std::sqrt(200.f));
}

TEST(kPathMeasureTest, PositionAndTangentAreClampedAndUnit)
{
    kPath p;
    p.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10);
    kPathMeasure m(p);
    kPoint pos, tan;
    // Distance 15 uses up the first leg of 10 and goes 5 up the second, giving (10, 5) with the
    // tangent along y.
    ASSERT_TRUE(m.getPosTan(15, &pos, &tan));
    EXPECT_NEAR(pos.x, 10, 1e-4);
    EXPECT_NEAR(pos.y, 5, 1e-4);
    EXPECT_NEAR(tan.y, 1, 1e-4);
    ASSERT_TRUE(m.getPosTan(-5, &pos, &tan));
    EXPECT_EQ(pos, kPoint(0, 0));
    EXPECT_NEAR(tan.x, 1, 1e-4);
    ASSERT_TRUE(m.getPosTan(1e6f, &pos, nullptr));
    EXPECT_NEAR(pos.y, 10, 1e-4);
    // Distances out of range clamp to an end, but NaN has no nearest end and must fail.
    EXPECT_FALSE(m.getPosTan(NAN, &pos, &tan));

    kPath circle;
    circle.addCircle(0, 0, 10);
    kPathMeasure c(circle);
    // Only the radius and the right angle are checked, so the test holds wherever the circle
    // starts and whichever way it runs.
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
    // The line covers 0 to 10, so 5 to 12 takes its last 5 units and the first 2 of the cubic, 7
    // in all. The curved part must stay a cubic instead of being flattened.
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

namespace {
// Positions along a path by summing a fine polyline in double precision.
struct PolylineReference
{
    std::vector<QPointF> pts;
    // lengths[i] is the distance from the start to pts[i]. It never decreases, which the binary
    // search in at() needs.
    std::vector<double> lengths;

    PolylineReference(const std::vector<std::array<QPointF, 4>>& cubics, int stepsPerCubic)
    {
        pts.push_back(cubics.front()[0]);
        lengths.push_back(0);
        for (const auto& c : cubics) {
            // Starts at 1 because t = 0 is the point stored last, so each cubic must begin where
            // the one before it ended.
            for (int i = 1; i <= stepsPerCubic; i++) {
                const double t = double(i) / stepsPerCubic, s = 1 - t;
                const QPointF p = s * s * s * c[0] + 3 * s * s * t * c[1] + 3 * s * t * t * c[2] +
                                  t * t * t * c[3];
                const QPointF d = p - pts.back();
                lengths.push_back(lengths.back() + std::hypot(d.x(), d.y()));
                pts.push_back(p);
            }
        }
    }

    QPointF at(double d) const
    {
        const auto it = std::lower_bound(lengths.begin(), lengths.end(), d);
        // Keeping the index at 1 or above makes i - 1 valid even for d = 0. With lengths 0, 2, 5
        // and d = 3 the index is 2 and f = (3 - 2) / (5 - 2), a third of that chord. A d out of
        // range extends the first or last chord.
        const size_t i = std::clamp<size_t>(it - lengths.begin(), 1, lengths.size() - 1);
        const double f = (d - lengths[i - 1]) / (lengths[i] - lengths[i - 1]);
        return pts[i - 1] + (pts[i] - pts[i - 1]) * f;
    }
};
} // namespace

// Curves of every kind a table must cope with: a gentle arc, an S, a loop and a handle
// lying on its end point (no speed there).
TEST(kPathMeasureTest, PositionsOnCurvesFollowTheArcLength)
{
    const std::vector<std::array<QPointF, 4>> cubics = {
        {{{0, 0}, {30, -40}, {70, -40}, {100, 0}}},
        {{{100, 0}, {160, 80}, {140, -90}, {200, 0}}},
        {{{200, 0}, {320, 100}, {180, 100}, {300, 0}}},
        {{{300, 0}, {300, 0}, {350, 60}, {400, 60}}},
    };
    kPath p;
    p.moveTo(kPoint::fromQPointF(cubics.front()[0]));
    for (const auto& c : cubics)
        p.cubicTo(kPoint::fromQPointF(c[1]), kPoint::fromQPointF(c[2]), kPoint::fromQPointF(c[3]));
    const PolylineReference ref(cubics, 20000);
    kPathMeasure m(p);
    ASSERT_NEAR(m.getLength(), ref.lengths.back(), 1e-3);
    for (int i = 0; i <= 100; i++) {
        const double d = ref.lengths.back() * i / 100;
        kPoint pos, tan;
        ASSERT_TRUE(m.getPosTan(float(d), &pos, &tan));
        const QPointF expected = ref.at(d);
        EXPECT_NEAR(pos.x, expected.x(), 2e-3) << d;
        EXPECT_NEAR(pos.y, expected.y(), 2e-3) << d;
        EXPECT_NEAR(tan.length(), 1, 1e-5) << d;
        // the tangent points where the path goes next
        const QPointF ahead = ref.at(std::min(d + 0.01, ref.lengths.back())) - ref.at(d - 0.01);
        if (d > 0.01 && d < ref.lengths.back() - 0.01) {
            // The cross product vanishes for parallel vectors. ahead is about 0.02 long, so 1e-3
            // allows a sine of about 0.05 between them.
            EXPECT_NEAR(tan.x * ahead.y() - tan.y * ahead.x(), 0, 1e-3) << d;
        }
    }
    kPath seg;
    ASSERT_TRUE(m.getSegment(50, 350, &seg, true));
    EXPECT_NEAR(kPathMeasure(seg).getLength(), 300, 1e-2);
    EXPECT_EQ(seg.points().first(), kPoint::fromQPointF(ref.at(50)));
}

TEST(kPathMeasureTest, MovesButNeverCopiesItsContours)
{
    static_assert(!std::is_copy_constructible_v<kPathMeasure>);
    static_assert(!std::is_copy_assignable_v<kPathMeasure>);
    kPath p;
    p.addRect(kRect(0, 0, 10, 20));
    kPathMeasure a(p);
    kPathMeasure b(std::move(a));
    EXPECT_FLOAT_EQ(b.getLength(), 60);
    kPathMeasure c;
    c = std::move(b);
    kPoint pos;
    // 15 along the rectangle is the 10 of its top side and 5 down the right one, so the contours
    // came through both moves.
    ASSERT_TRUE(c.getPosTan(15, &pos, nullptr));
    EXPECT_EQ(pos, kPoint(10, 5));
}
