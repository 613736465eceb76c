/*
 * Checks the numeric helpers behind curve editing: evaluating and inverting cubics, solving for
 * controls, finding closest points, shaping the two controls of a node, inserting and removing
 * nodes, and least squares fitting. Expected values come from hand-worked cases, from the segment
 * classes' own evaluation, or from a slower reference search. Many helpers return results through
 * pointers or references, and some of those arguments are inputs too, so the tests copy the
 * originals before a call that overwrites them. The random cases use a fixed seed.
 */
#include "Segments/pointhelpers.h"

#include "support/kelotest.h"

#include "support/points.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {
// Compares by position, so the order of candidates matters. The count comes first because the loop
// indexes both lists; a failed ASSERT leaves only this helper, and the calling test goes on.
void expectList(const QList<double>& got, const std::vector<double>& expected, double tol = 1e-6)
{
    ASSERT_EQ(got.count(), int(expected.size()));
    for (int i = 0; i < got.count(); i++)
        EXPECT_NEAR(got.at(i), expected[i], tol) << i;
}
} // namespace

TEST(CubicValues, ValueAtTheEndsAndBeyond)
{
    const qCubicSegment1D seg(2, 7, -3, 5);
    EXPECT_EQ(gCubicValueAtT(seg, 0), 2);
    EXPECT_EQ(gCubicValueAtT(seg, 1), 5);
    EXPECT_DOUBLE_EQ(gCubicValueAtT(seg, 1.5), seg.valAtT(1.5));
    const qCubicSegment2D seg2({0, 0}, {1, 2}, {3, 2}, {4, 0});
    kelotest::expectNear(gCubicValueAtT(seg2, 0.3), seg2.posAtT(0.3), 1e-9);
}

TEST(CubicValues, TFromXOnRisingCurves)
{
    // With controls at one and two thirds the value equals t, so the expected answer is x itself.
    const qCubicSegment1D identity(0, 1. / 3, 2. / 3, 1);
    for (const double x : {0.0, 0.1, 0.37, 0.5, 0.99, 1.0}) {
        EXPECT_NEAR(gTFromX(identity, x), x, 0.0001);
    }
    const qCubicSegment1D easing(0, 0, 10, 10);
    const double t = gTFromX(easing, 3);
    // The check is made on the value, not on t: 10 * (3t² - 2t³) = 3 has no neat solution, with t
    // near 0.363.
    EXPECT_NEAR(easing.valAtT(t), 3, 0.0001);
}

// The plain halving search t-for-x replaced: the faster search must land on the same frame.
double halvingTFromX(const qCubicSegment1D& seg, double x)
{
    // Keeps the target between a and b and assumes a rising curve: a midpoint value above x lowers
    // b, otherwise a is raised. For a curve whose value equals t and x = 0.25, the midpoints are
    // 0.5 and then 0.25, where it stops. The limit of 64 halvings ends the search when the
    // tolerance is never met.
    double a = 0, b = 1, m = 0.5;
    for (int i = 0; i < 64; i++) {
        m = (a + b) * 0.5;
        const double v = seg.valAtT(m);
        if (x < v)
            b = m;
        else
            a = m;
        // The negated form matters: a comparison with NaN is false, so a NaN distance also ends
        // the loop.
        if (!(std::abs(v - x) > 0.0001))
            break;
    }
    return m;
}

TEST(CubicValues, TFromXAgreesWithHalvingOnKeyCurves)
{
    // frame cubics between keys 10 frames apart: handles at the ends, inside, on the
    // far key, and a key-to-key ease
    const qCubicSegment1D curves[] = {{0, 0, 10, 10},  {0, 3.3, 6.7, 10}, {0, 9, 1, 10},
                                      {0, 10, 10, 10}, {0, 0, 0, 10},     {0, 5, 5, 10}};
    // All these curves rise, so each x has one t. Even {0, 9, 1, 10}, whose controls cross, has
    // slope 3 * (0.25 * 9 - 0.5 * 8 + 0.25 * 9) = 1.5 at its flattest point, t = 0.5.
    for (const auto& seg : curves) {
        for (double x = 0.05; x < 10; x += 0.1) {
            const double t = gTFromX(seg, x);
            EXPECT_NEAR(seg.valAtT(t), x, 0.0001) << seg.c1() << " " << x;
            // where the curve is flat in the middle the two t may part a little further
            EXPECT_NEAR(seg.valAtT(t), seg.valAtT(halvingTFromX(seg, x)), 1e-4)
                << seg.c1() << " " << x;
        }
    }
}

TEST(CubicValues, TFromXEndsOnUnreachableOrNonFiniteTargets)
{
    const qCubicSegment1D seg(0, 1. / 3, 2. / 3, 1);
    // NaN gives the middle of the range, the same answer as halvingTFromX, which stops at its
    // first midpoint.
    EXPECT_EQ(gTFromX(seg, std::numeric_limits<double>::quiet_NaN()), 0.5);
    EXPECT_NEAR(gTFromX(seg, std::numeric_limits<double>::infinity()), 1, 1e-9);
    EXPECT_NEAR(gTFromX(seg, -std::numeric_limits<double>::infinity()), 0, 1e-9);
    EXPECT_NEAR(gTFromX(seg, 7), 1, 1e-9);
    const qCubicSegment1D falling(1, 2. / 3, 1. / 3, 0);
    // On a falling curve only the range of t is fixed here; the value at that t is left open.
    const double t = gTFromX(falling, 0.25);
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 1);
}

TEST(CubicValues, DividedAtX)
{
    const qCubicSegment1D seg(1, 2, 4, 5);
    struct Case
    {
        double x;
        double t;
    };
    // Targets at or before the start value 1, or within a small tolerance of it, give t = 0.
    // Targets at or past the end value 5 give t = 1.
    const Case ends[] = {{1, 0}, {1.00005, 0}, {0, 0}, {5, 1}, {9, 1}};
    for (const auto& c : ends) {
        // Starting from -1, which no case expects, shows that the call really writes t.
        double t = -1;
        const auto parts = gDividedAtX(seg, c.x, &t);
        EXPECT_EQ(t, c.t);
        // A cut at an end leaves one half with no extent: the first half at t = 0, the second at t
        // = 1. All four of its values must equal that end value.
        const auto& point = c.t == 0 ? parts.first : parts.second;
        const double v = c.t == 0 ? 1 : 5;
        EXPECT_EQ(point.p0(), v);
        EXPECT_EQ(point.c1(), v);
        EXPECT_EQ(point.c2(), v);
        EXPECT_EQ(point.p1(), v);
    }
    double t;
    // The curve is symmetric about 3, so the cut falls at t = 0.5: (1 + 3 * 2 + 3 * 4 + 5) / 8 =
    // 3.
    const auto parts = gDividedAtX(seg, 3, &t);
    EXPECT_NEAR(parts.first.p1(), 3, 0.0001);
    EXPECT_NEAR(seg.valAtT(t), 3, 0.0001);
}

TEST(CubicValues, SolveForControls)
{
    // Near either end the weight of an inner control, 3t²(1 - t) or 3t(1 - t)², is almost zero. No
    // usable control follows from the value there, so both solvers must throw.
    for (const double t : {0.00005, 0.99995}) {
        EXPECT_THROW(gSolveForP2(0, 1, 2, t, 1), std::runtime_error);
        EXPECT_THROW(gSolveForP1(0, 1, 2, t, 1), std::runtime_error);
    }
    EXPECT_THAT(kelotest::failureOf([] { gSolveForP2(0, 1, 2, 0, 1); }),
                testing::HasSubstr("Cannot solve with t*t == t."));
    // The arguments are start, known control, end, t and wanted value. Here 0.375 * 1 + 0.375 * p2
    // + 0.125 * 2 = 4, so p2 = 9.
    const double p2 = gSolveForP2(0, 1, 2, 0.5, 4);
    EXPECT_NEAR(qCubicSegment1D(0, 1, p2, 2).valAtT(0.5), 4, 1e-9);
    const double p1 = gSolveForP1(0, 3, 2, 0.3, -1);
    EXPECT_NEAR(qCubicSegment1D(0, p1, 3, 2).valAtT(0.3), -1, 1e-9);
    EXPECT_EQ(get1DAccuracyValue(3, -1, 7, 2), 8);
}

TEST(ControlModes, GuessCtrlsMode)
{
    struct Case
    {
        QPointF c0;
        QPointF c2;
        bool c0On;
        bool c2On;
        CtrlsMode mode;
    };
    // The node is at (0, 0). Both controls must be switched on for anything but corner. Opposite
    // controls of equal length are symmetric, lengths 1 and 3 on one line are smooth, and a bend
    // at the node is a corner. The last two rows put one control within 0.01 of the node, without
    // an opposite direction, and expect corner too.
    const Case cases[] = {
        {{-1, 0}, {1, 0}, true, false, CtrlsMode::corner},
        {{-1, 0}, {1, 0}, false, true, CtrlsMode::corner},
        {{-1, 0}, {1, 0}, true, true, CtrlsMode::symmetric},
        {{-1, 0}, {3, 0}, true, true, CtrlsMode::smooth},
        {{-1, 0}, {3, 1}, true, true, CtrlsMode::corner},
        {{0.005, 0}, {1, 0}, true, true, CtrlsMode::corner},
        {{-1, 0}, {0, 0.009}, true, true, CtrlsMode::corner},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gGuessCtrlsMode(c.c0, {0, 0}, c.c2, c.c0On, c.c2On), c.mode)
            << c.c0.x() << "," << c.c0.y() << " " << c.c2.x() << "," << c.c2.y();
    }
}

TEST(ControlModes, SymmetricAndSmoothPositions)
{
    QPointF c0(5, 5), c2(5, 5);
    // Both controls sit on the node, so there is no direction to mirror along and they must stay
    // put.
    gGetCtrlsSymmetricPos(c0, {5, 5}, c2, c0, c2);
    kelotest::expectNear(c0, {5, 5}, 1e-9);
    kelotest::expectNear(c2, {5, 5}, 1e-9);

    // Outputs aliasing the inputs; the longer control weighs more.
    c0 = {-3, 0};
    c2 = {1, 0};
    // The common length 2.5 equals the lengths weighted by themselves, (3 * 3 + 1 * 1) / (3 + 1);
    // a plain mean would give 2.
    gGetCtrlsSymmetricPos(c0, {0, 0}, c2, c0, c2);
    kelotest::expectNear(c0, {-2.5, 0}, 1e-9);
    kelotest::expectNear(c2, {2.5, 0}, 1e-9);
    EXPECT_TRUE(gIsSymmetric(c0, {0, 0}, c2, 0.01));

    c0 = {-2, 1};
    c2 = {3, 1};
    // Smoothing puts the controls on one line through the node but does not make their lengths
    // equal, so the symmetric check must still fail.
    gGetCtrlsSmoothPos(c0, {0, 0}, c2, c0, c2);
    EXPECT_TRUE(gIsSmooth(c0, {0, 0}, c2, 1e-6));
    EXPECT_FALSE(gIsSymmetric(c0, {0, 0}, c2, 0.01));

    kelotest::expectNear(symmetricToPos({1, 2}, {3, 3}), {5, 4}, 1e-9);
    kelotest::expectNear(symmetricToPosNewLen({3, 0}, {0, 0}, 2), {-2, 0}, 1e-9);
    // The point is only 0.00001 from the centre, too close to give a direction, so the centre is
    // returned instead of a point 2 units away.
    kelotest::expectNear(symmetricToPosNewLen({7.00001, 7}, {7, 7}, 2), {7, 7}, 1e-9);
}

TEST(ControlModes, SmoothyControlsBetweenNeighbours)
{
    const QPointF prev(-10, 0), p(0, 5), next(10, 0);
    const QPointF startC0(-1, 1), startC2(2, 1);
    QPointF c0 = startC0, c2 = startC2;
    // Smoothness -1 pulls both controls onto the node, 0 leaves them as they are, and 1 gives the
    // full smooth position. Values above 1 act as 1, which the pair of calls with 1 and 2 shows.
    gSmoothyAbsCtrlsForPtBetween(prev, p, next, c0, c2, -1);
    kelotest::expectNear(c0, p, 1e-9);
    kelotest::expectNear(c2, p, 1e-9);
    c0 = startC0;
    c2 = startC2;
    gSmoothyAbsCtrlsForPtBetween(prev, p, next, c0, c2, 0);
    kelotest::expectNear(c0, startC0, 1e-9);
    kelotest::expectNear(c2, startC2, 1e-9);
    QPointF a0 = startC0, a2 = startC2, b0 = startC0, b2 = startC2;
    gSmoothyAbsCtrlsForPtBetween(prev, p, next, a0, a2, 1);
    gSmoothyAbsCtrlsForPtBetween(prev, p, next, b0, b2, 2);
    kelotest::expectNear(a0, b0, 1e-9);
    kelotest::expectNear(a2, b2, 1e-9);
    // Full smoothness: the tangent follows the chord, each handle half way to its neighbour.
    const double half = 0.5 * std::hypot(10, 5);
    kelotest::expectNear(a2, p + QPointF(half, 0), 1e-9);
    kelotest::expectNear(a0, p - QPointF(half, 0), 1e-9);

    // A straight run leaves both controls on the node.
    QPointF m0, m2;
    gGetMaxSmoothAbsCtrlsForPtBetween({-1, 0}, {0, 0}, {1, 0}, m0, m2);
    kelotest::expectNear(m0, {0, 0}, 1e-9);
    kelotest::expectNear(m2, {0, 0}, 1e-9);
}

TEST(ClosestPoints, CandidateLists)
{
    const qCubicSegment1D seg(0, 3, -2, 1);
    QList<double> closest;
    solveClosestToSegment(seg, 0.5, &closest);
    // The value is 9t - 24t² + 16t³. The list holds its turning points 0.75 and 0.25, then the
    // three t where it equals 0.5, then both ends. solveOnSegmnet gives the same list without the
    // turning points.
    expectList(closest, {0.75, 0.25, 0.933013, 0.066987, 0.5, 0, 1});
    QList<double> roots;
    solveOnSegmnet(seg, 0.5, &roots);
    expectList(roots, {0.933013, 0.066987, 0.5, 0, 1});

    QList<double> pair;
    solveOnSegmnet(qCubicSegment1D(2, 0.5, 1.7, -1), 0.4, &pair);
    // Only 0.749102 solves the equation. The repeated 0.239085 is the real part shared by two
    // complex roots, and the curve is about 1.297 there, not 0.4. Entries are candidates, so a
    // caller has to measure the distance at each one.
    expectList(pair, {0.749102, 0.239085, 0.239085, 0, 1});

    QList<double> flat;
    solveClosestToSegment(qCubicSegment1D(0, 1. / 3, 2. / 3, 1), 0.3, &flat);
    expectList(flat, {0, 1});
}

TEST(ClosestPoints, ClosestTValue)
{
    struct Case
    {
        qCubicSegment1D seg;
        double x;
        double t;
        double dist;
    };
    // The first curve never gets down to 0.2. Its lowest point is at t = 1 / (1 + √2) = 0.414214
    // with value 0.3431, hence the distance 0.1431.
    const Case cases[] = {
        {{1, 0, 0, 2}, 0.2, 0.414214, 0.1431},
        {{0, 1. / 3, 2. / 3, 1}, 0.3, 0, 0.3},
        {{0, 3, -2, 1}, 0.5, 0.5, 0},
    };
    for (const auto& c : cases) {
        double value, dist;
        const double t = gGetClosestTValueOnBezier(c.seg, c.x, &value, &dist);
        EXPECT_NEAR(t, c.t, 1e-5);
        EXPECT_NEAR(dist, c.dist, 1e-4);
        EXPECT_NEAR(value, c.seg.valAtT(t), 1e-12);
    }
}

TEST(ClosestPoints, LineSegmentAndRectangle)
{
    // The foot of the perpendicular is limited to the segment, so points beyond an end give
    // exactly that end, with zero tolerance.
    kelotest::expectNear(gGetClosestPointOnLineSegment({0, 0}, {10, 0}, {-5, 3}), {0, 0}, 0);
    kelotest::expectNear(gGetClosestPointOnLineSegment({0, 0}, {10, 0}, {15, 3}), {10, 0}, 0);
    kelotest::expectNear(gGetClosestPointOnLineSegment({0, 0}, {10, 0}, {4, 3}), {4, 0}, 1e-9);

    struct Case
    {
        QPointF p;
        QPointF closest;
        double dist;
    };
    // A point inside the rectangle gets the largest double as its distance and (0, 0) as its
    // point, so the distance must be looked at before the point is used.
    const Case cases[] = {
        {{-5, 5}, {0, 5}, 5},
        {{15, 15}, {10, 10}, std::hypot(5, 5)},
        {{5, -2}, {5, 0}, 2},
        {{5, 5}, {0, 0}, std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        double dist;
        kelotest::expectNear(gClosestPointOnRect(QRectF(0, 0, 10, 10), c.p, &dist), c.closest,
                             1e-9);
        EXPECT_DOUBLE_EQ(dist, c.dist);
    }
}

TEST(NodeInsertion, InsertionAndRemovalAreInverses)
{
    QPointF prevC2(0, 1), c0, p, c2, nextC0(1, 1);
    // Repeated halving gives these numbers: the outer controls move to (0, 0.5) and (1, 0.5), the
    // middle of the old controls is (0.5, 1), so c0 is (0.25, 0.75), c2 is (0.75, 0.75), and p
    // between them is (0.5, 0.75).
    gGetValuesForNodeInsertion({0, 0}, prevC2, c0, p, c2, nextC0, {1, 0}, 0.5);
    kelotest::expectNear(prevC2, {0, 0.5}, 1e-9);
    kelotest::expectNear(c0, {0.25, 0.75}, 1e-9);
    kelotest::expectNear(p, {0.5, 0.75}, 1e-9);
    kelotest::expectNear(c2, {0.75, 0.75}, 1e-9);
    kelotest::expectNear(nextC0, {1, 0.5}, 1e-9);
    gGetValuesForNodeRemoval({0, 0}, prevC2, c0, p, c2, nextC0, {1, 0}, 0.5);
    kelotest::expectNear(prevC2, {0, 1}, 1e-9);
    kelotest::expectNear(nextC0, {1, 1}, 1e-9);

    std::mt19937 gen(11);
    std::uniform_real_distribution<double> val(-50, 50);
    // Undoing a split scales by 1 / t and 1 / (1 - t), so t keeps away from both ends, where
    // rounding errors would grow.
    std::uniform_real_distribution<double> tDist(0.01, 0.99);
    for (int i = 0; i < 100; i++) {
        const QPointF prevP(val(gen), val(gen)), nextP(val(gen), val(gen));
        const QPointF origC2(val(gen), val(gen)), origC0(val(gen), val(gen));
        const double t = tDist(gen);
        QPointF a = origC2, b = origC0, nc0, np, nc2;
        gGetValuesForNodeInsertion(prevP, a, nc0, np, nc2, b, nextP, t);
        // The halves trace the undivided segment.
        const qCubicSegment2D whole(prevP, origC2, origC0, nextP);
        kelotest::expectNear(qCubicSegment2D(prevP, a, nc0, np).posAtT(0.5), whole.posAtT(0.5 * t),
                             1e-9);
        gGetValuesForNodeRemoval(prevP, a, nc0, np, nc2, b, nextP, t);
        kelotest::expectNear(a, origC2, 1e-7);
        kelotest::expectNear(b, origC0, 1e-7);
    }
}

TEST(NodeInsertion, ClampedAndEndParameters)
{
    QPointF prevC2(0, 1), c0, p, c2, nextC0(1, 1);
    // A t of 1.5 acts as 1: the new node lands on the end point and the previous control keeps its
    // place.
    gGetValuesForNodeInsertion({0, 0}, prevC2, c0, p, c2, nextC0, {1, 0}, 1.5);
    kelotest::expectNear(p, {1, 0}, 1e-9);
    kelotest::expectNear(prevC2, {0, 1}, 1e-9);
    kelotest::expectNear(c2, {1, 0}, 1e-9);

    QPointF remC2(3, 3), remNextC0(4, 4);
    // With t practically 0 the removed node counts as lying on the previous one, so its outgoing
    // control (9, 9) replaces remC2 and the next control is untouched.
    gGetValuesForNodeRemoval({0, 0}, remC2, {7, 7}, {8, 8}, {9, 9}, remNextC0, {1, 0}, 0.0000005);
    kelotest::expectNear(remC2, {9, 9}, 0);
    kelotest::expectNear(remNextC0, {4, 4}, 0);
}

TEST(NodeInsertion, LeastSquaresRecoversControlsOfExactSamples)
{
    const qCubicSegment2D seg({0, 0}, {10, 40}, {60, -20}, {100, 0});
    QList<QPointF> points;
    QList<double> ts;
    for (int i = 0; i <= 20; i++) {
        ts << i / 20.;
        points << seg.posAtT(i / 20.);
    }
    const auto fitted = gBezierLeastSquareV1V2(seg, points, ts);
    kelotest::expectNear(fitted.c1(), seg.c1(), 1e-9);
    kelotest::expectNear(fitted.c2(), seg.c2(), 1e-9);
    // This form takes an index range instead of t values. It can match only with evenly spaced t,
    // which is how the samples were taken.
    const auto byIndex = gBezierLeastSquareV1V2(seg, points, 0, 20);
    kelotest::expectNear(byIndex.c1(), seg.c1(), 1e-9);
    kelotest::expectNear(byIndex.c2(), seg.c2(), 1e-9);
    // Degenerate ranges keep the controls.
    const auto single = gBezierLeastSquareV1V2(seg, points, 3, 3);
    kelotest::expectNear(single.c1(), seg.c1(), 0);
    // From wrong controls the fit moves towards the samples.
    const qCubicSegment2D off({0, 0}, {30, 30}, {70, 0}, {100, 0});
    const auto moved = gBezierLeastSquareV1V2(off, points, ts);
    // The starting control is hypot(20, -10), about 22.4, away from the true (10, 40); the fitted
    // one must be closer.
    EXPECT_LT(std::hypot(moved.c1().x() - 10, moved.c1().y() - 40), std::hypot(30 - 10., 30 - 40.));
}

TEST(ControlModes, SinglePrecisionControlsMatchDoublePrecision)
{
    const QPointF prev(-10, 0), p(0, 5), next(14, -3);
    // The values lie below, inside and above the range from -1 to 1, so the float version has to
    // apply the same limits as the double one.
    for (const double s : {-2., -0.5, 0., 0.3, 1., 1.5}) {
        QPointF c0(-1, 1), c2(2, 1);
        kPoint k0(-1, 1), k2(2, 1);
        gSmoothyAbsCtrlsForPtBetween(prev, p, next, c0, c2, s);
        gSmoothyAbsCtrlsForPtBetween(kPoint::fromQPointF(prev), kPoint::fromQPointF(p),
                                     kPoint::fromQPointF(next), k0, k2, float(s));
        kelotest::expectNear(k0.toQPointF(), c0, 1e-4);
        kelotest::expectNear(k2.toQPointF(), c2, 1e-4);
    }
}

TEST(ControlModes, SmoothControlsAlongTheChord)
{
    struct Case
    {
        kPoint prev, p, next;
        float s;
        kPoint c0, c2;
    };
    // All rows fit one rule: a handle is s * chord / 2 long, but at most half the distance to its
    // neighbour. In the last row the chord is 12, so 6 is cut to 1 on the left and 5 on the right.
    const Case cases[] = {
        // Chord (20, 0) longer than the neighbour distances: half way to each neighbour.
        {{-10, 0}, {0, 0}, {10, 0}, 1, {-5, 0}, {5, 0}},
        // Short handles keep their length.
        {{-10, 0}, {0, 0}, {10, 0}, 0.2f, {-2, 0}, {2, 0}},
        // The tangent follows the chord, not the node.
        {{0, 0}, {5, 5}, {10, 0}, 0.1f, {4.5f, 5}, {5.5f, 5}},
        // Each handle is cut to half of its own neighbour's distance.
        {{-2, 0}, {0, 0}, {10, 0}, 1, {-1, 0}, {5, 0}},
    };
    for (const auto& c : cases) {
        kPoint c0, c2;
        gGetSmoothAbsCtrlsForPtBetween(c.prev, c.p, c.next, c0, c2, c.s);
        kelotest::expectNear(c0.toQPointF(), c.c0.toQPointF(), 1e-5);
        kelotest::expectNear(c2.toQPointF(), c.c2.toQPointF(), 1e-5);
    }
}
