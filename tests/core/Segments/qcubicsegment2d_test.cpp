/*
 * Exercises a cubic Bezier segment: splitting, measuring arc length and inverting it, bending
 * through a point, finding the nearest spot, transforming and exporting as a path. Most checks set
 * one method against another on the fixed arch kCurve or on seeded random segments, for instance
 * the halves of a split against posAtT of the whole, so few reference numbers are needed. A
 * segment remembers its measured length, and some tests therefore call length() first and then ask
 * whether that value survived a copy, a split or a rotation. The last groups feed NaN, infinite
 * and huge values, where the calls must still return.
 */
#include "Segments/qcubicsegment2d.h"

#include <QMatrix>

#include "support/points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {
// Compares the four defining points in order, so a segment of the same shape that runs the other
// way does not match.
void expectSegment(const qCubicSegment2D& s, const qCubicSegment2D& e, double tol = 1e-9)
{
    kelotest::expectNear(s.p0(), e.p0(), tol);
    kelotest::expectNear(s.c1(), e.c1(), tol);
    kelotest::expectNear(s.c2(), e.c2(), tol);
    kelotest::expectNear(s.p3(), e.p3(), tol);
}

// All four points coincide, which is what the empty side of a split at an end is expected to be.
qCubicSegment2D pointSeg(const QPointF& p)
{
    return qCubicSegment2D(p, p, p, p);
}

qCubicSegment2D randomSegment(std::mt19937& gen)
{
    std::uniform_real_distribution<double> val(-100, 100);
    return qCubicSegment2D({val(gen), val(gen)}, {val(gen), val(gen)}, {val(gen), val(gen)},
                           {val(gen), val(gen)});
}

// An arch symmetric about x = 50. At t = 0.5 the controls weigh 0.375 each, so y = 0.375 * 50 * 2
// = 37.5 and the top is (50, 37.5), which later tests rely on.
const qCubicSegment2D kCurve({0, 0}, {0, 50}, {100, 50}, {100, 0});
} // namespace

TEST(CubicSegment2D, DivisionAtTheEndsKeepsTheWholeSegment)
{
    // Measures the curve first; without this the whole-segment copy checked at the end would have
    // no length to carry.
    kCurve.length();
    struct Case
    {
        double t;
        qCubicSegment2D first;
        qCubicSegment2D second;
    };
    // A t beyond either end acts like that end: 2 gives the same parts as 1, and -1 the same as 0.
    const Case cases[] = {
        {0, pointSeg({0, 0}), kCurve},
        {1, kCurve, pointSeg({100, 0})},
        {2, kCurve, pointSeg({100, 0})},
        {-1, pointSeg({0, 0}), kCurve},
    };
    for (const auto& c : cases) {
        const auto parts = kCurve.dividedAtT(c.t);
        expectSegment(parts.first, c.first);
        expectSegment(parts.second, c.second);
    }
    // The whole-segment copy carries the measured length.
    EXPECT_TRUE(kCurve.dividedAtT(0).second.lengthUpToDate());
    // A real split makes new curves, so neither half may pass off the old length as its own.
    EXPECT_FALSE(kCurve.dividedAtT(0.5).first.lengthUpToDate());
}

TEST(CubicSegment2D, SplitThenRejoinGivesTheSameCurve)
{
    // The fixed seed gives the same segments on each run, so a failure can be repeated.
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> tDist(0.05, 0.95);
    for (int i = 0; i < 200; i++) {
        const auto seg = randomSegment(gen);
        const double t = tDist(gen);
        const auto parts = seg.dividedAtT(t);
        // The halves must share the joint exactly, or a rejoined path would have a gap.
        kelotest::expectNear(parts.first.p3(), parts.second.p0(), 0);
        for (const double u : {0., 0.3, 0.7, 1.}) {
            // Each half runs over its own 0 to 1. With t = 0.4, u = 0.3 on the first half is 0.12
            // on the whole curve, and on the second half it is 0.4 + 0.3 * 0.6 = 0.58.
            kelotest::expectNear(parts.first.posAtT(u), seg.posAtT(u * t), 1e-9);
            kelotest::expectNear(parts.second.posAtT(u), seg.posAtT(t + u * (1 - t)), 1e-9);
        }
        // Lengths are approximations, so the sum may be off by 0.1%, plus 0.05 to leave room on
        // short curves.
        EXPECT_NEAR(parts.first.length() + parts.second.length(), seg.length(),
                    1e-3 * seg.length() + 0.05);
    }
}

TEST(CubicSegment2D, TAtLengthInvertsLengthAtT)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> frac(0.02, 0.98);
    for (int i = 0; i < 100; i++) {
        const auto seg = randomSegment(gen);
        const double target = frac(gen) * seg.length();
        const double t = seg.tAtLength(target);
        // Compared as lengths rather than as t, because where the curve moves slowly a tiny length
        // error is a large step in t.
        EXPECT_NEAR(seg.lengthAtT(t), target, 0.01) << "case " << i;
    }
}

TEST(CubicSegment2D, PassThroughMovesOnlyTheControls)
{
    const QPointF target(50, 80);
    // This close to an end the controls have almost no weight (about 0.0015 for the nearer one),
    // so reaching the target would throw them far away; the segment must stay untouched instead.
    for (const double t : {0.0005, 0.9995}) {
        auto seg = kCurve;
        seg.makePassThroughRel(target, t);
        expectSegment(seg, kCurve, 0);
    }
    auto seg = kCurve;
    seg.makePassThroughRel(target, 0.5);
    kelotest::expectNear(seg.p0(), kCurve.p0(), 0);
    kelotest::expectNear(seg.p3(), kCurve.p3(), 0);
    // The result only has to come within 1 of the target, not land on it.
    EXPECT_LT(std::hypot(seg.posAtT(0.5).x() - 50, seg.posAtT(0.5).y() - 80), 1);

    // Already within 1: one adjustment is still made, moving the point at t by
    // 3t(1-t)((1-t)^2 + t^2) = 0.375 of the offset.
    auto close = kCurve;
    // The offset of 0.5 times 0.375 is 0.1875, so the point goes only part of the way.
    close.makePassThroughRel(kCurve.posAtT(0.5) + QPointF(0, 0.5), 0.5);
    kelotest::expectNear(close.posAtT(0.5), kCurve.posAtT(0.5) + QPointF(0, 0.1875), 1e-9);
}

TEST(CubicSegment2D, LineAndNullTests)
{
    struct Case
    {
        qCubicSegment2D seg;
        bool line;
        bool null;
    };
    // The last two cases differ only in the end point: 0.009 from the start still counts as null,
    // 0.02 no longer does, and both remain lines.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true, false},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false, false},
        {{{0, 0}, {5, 5}, {5, 5}, {10, -3}}, true, false},
        {{{0, 0}, {0.005, 0}, {0, 0.005}, {0.009, 0}}, true, true},
        {{{0, 0}, {0.005, 0}, {0, 0.005}, {0.02, 0}}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.seg.isLine(), c.line);
        EXPECT_EQ(c.seg.isNull(), c.null);
    }
}

TEST(CubicSegment2D, Fragments)
{
    expectSegment(kCurve.tFragment(0.25, 0.25), pointSeg(kCurve.posAtT(0.25)));
    // Bounds in the wrong order are refused rather than giving a reversed piece.
    EXPECT_THROW(kCurve.tFragment(0.6, 0.4), std::runtime_error);
    expectSegment(kCurve.lenFracFragment(0, 1), kCurve);
    EXPECT_EQ(kCurve.lengthFracAtT(1), 1);
    const auto frag = kCurve.tFragment(0.3, 0.8);
    for (const double u : {0., 0.5, 1.}) {
        // The fragment spans 0.8 - 0.3 = 0.5 of the parameter, so u = 0.5 lies at 0.55 on the
        // whole curve.
        kelotest::expectNear(frag.posAtT(u), kCurve.posAtT(0.3 + 0.5 * u), 1e-9);
    }
}

TEST(CubicSegment2D, ClosestPointOnTheCurve)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> tDist(0, 1);
    for (int i = 0; i < 20; i++) {
        const auto seg = randomSegment(gen);
        const QPointF p = seg.posAtT(tDist(gen));
        double t;
        QPointF pos;
        const double dist = seg.minDistanceTo(p, &t, &pos);
        // The walk samples at lengths found to within 0.01, so a hit lies about that close.
        EXPECT_LT(dist, 0.02);
        EXPECT_LT(std::hypot(pos.x() - p.x(), pos.y() - p.y()), 0.02);
        // The two outputs must describe the same spot, whichever sample won.
        kelotest::expectNear(seg.posAtT(t), pos, 1e-9);
    }
    // A point off the curve finds the nearest spot; the end is always examined.
    double t;
    QPointF pos;
    // The top of the arch is at (50, 37.5), so the point lies 0.5 above it.
    EXPECT_NEAR(kCurve.minDistanceTo({50, 38}, &t, &pos), 0.5, 0.02);
    EXPECT_NEAR(t, 0.5, 0.01);
    // The nearest spot is the end (100, 0), at sqrt(30^2 + 40^2) = 50.
    EXPECT_NEAR(kCurve.minDistanceTo({130, -40}, &t), 50, 1e-6);
    EXPECT_EQ(t, 1);
    const auto closest = kCurve.closestPosAndT({130, -40});
    kelotest::expectNear(closest.second, {100, 0}, 1e-9);
}

TEST(CubicSegment2D, RotationAndTransform)
{
    qCubicSegment2D seg({1, 0}, {1, 1}, {2, 1}, {2, 0});
    seg.length();
    // So small an angle is ignored, which leaves both the points and the measured length as they
    // were.
    seg.rotate(0.0000001);
    EXPECT_TRUE(seg.lengthUpToDate());
    kelotest::expectNear(seg.p0(), {1, 0}, 0);
    seg.rotate(90);
    EXPECT_FALSE(seg.lengthUpToDate());
    kelotest::expectNear(seg.p0(), {0, 1}, 1e-9);

    qCubicSegment2D moved({0, 0}, {1, 0}, {2, 0}, {3, 0});
    // Doubles, then shifts by (10, 5): (3, 0) becomes (2 * 3 + 10, 2 * 0 + 5) = (16, 5).
    moved.transform(QMatrix(2, 0, 0, 2, 10, 5));
    kelotest::expectNear(moved.p3(), {16, 5}, 1e-9);

    // The furthest point along (cos a, -sin a).
    EXPECT_NEAR(kCurve.tFurthestInDirection(0), 1, 1e-9);
    // At -90 the direction is (0, 1), so the answer is the top of the arch.
    EXPECT_NEAR(kCurve.tFurthestInDirection(-90), 0.5, 1e-6);
}

TEST(CubicSegment2D, NonFiniteInputsEnd)
{
    // Each of these used to loop for ever; now each ends with a defined answer.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(kCurve.tAtLength(nan), 0);
    EXPECT_EQ(kCurve.tAtLength(inf), 1);
    const double t = kCurve.tAtLength(50, 0, 0, 1);
    EXPECT_NEAR(kCurve.lengthAtT(t), 50, 1e-6);

    for (const QPointF& p : {QPointF(nan, 0), QPointF(inf, inf), QPointF(-inf, 3)}) {
        // Starts from values that are no valid answer, so the checks below show that both outputs
        // are written even when no distance can be compared.
        double t = -1;
        QPointF pos(-1, -1);
        EXPECT_EQ(kCurve.minDistanceTo(p, &t, &pos), std::numeric_limits<double>::max());
        EXPECT_EQ(t, 0);
        kelotest::expectNear(pos, kCurve.p0(), 0);
    }
    const qCubicSegment2D broken({0, 0}, {nan, 1}, {1, 1}, {2, 2});
    const double bt = broken.tAtLength(1);
    EXPECT_TRUE(bt >= 0 && bt <= 1);
    EXPECT_EQ(broken.minDistanceTo({1, 1}), std::numeric_limits<double>::max());
    // Steps far smaller than the curve's length are lost in the sum.
    const qCubicSegment2D huge({0, 0}, {1e300, 1e300}, {-1e300, 1e300}, {1e300, 0});
    // Outside 0 to 1, so the check passes only if the call stores a parameter.
    double ht = -1;
    huge.minDistanceTo({1, 1}, &ht);
    EXPECT_TRUE(ht >= 0 && ht <= 1);
}

TEST(CubicSegment2D, AsPath)
{
    const kPath path = kCurve.toSkPath();
    // One move to p0 and one cubic that adds three points, which makes four points with the second
    // control at index 2.
    ASSERT_EQ(path.countVerbs(), 2);
    EXPECT_EQ(path.verbs().at(0), kPath::Verb::move);
    EXPECT_EQ(path.verbs().at(1), kPath::Verb::cubic);
    ASSERT_EQ(path.countPoints(), 4);
    kelotest::expectNear(path.points().at(2).toQPointF(), {100, 50}, 0);
}
