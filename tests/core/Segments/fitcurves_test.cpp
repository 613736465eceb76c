/*
 * Runs the curve fitter over tiny point sets and a sampled sine wave and checks the cubic pieces
 * it hands back. The fit helper gathers the pieces from the fitter's callback together with the
 * error it returns. expectJoined then checks that they form one unbroken chain over the requested
 * samples, and squaredDistanceToPieces measures the distance without relying on the reported
 * error. The last test covers the small vector functions.
 */
#include "Segments/fitcurves.h"
#include "Segments/qcubicsegment2d.h"

#include "support/points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
struct Fit
{
    QVector<qCubicSegment2D> pieces;
    double error = 0;
};

// A negative last picks the overload that fits all the points, and first is then ignored.
// Otherwise first and last are inclusive indexes into points.
Fit fit(QVector<QPointF> points, double tolerance, bool useEndTangents, bool splitAllowed,
        int first = 0, int last = -1)
{
    Fit result;
    const auto collect = [&result](int degree, Point2Struct* p) {
        // The reads of p[0] to p[3] below need a cubic's four control points.
        EXPECT_EQ(degree, 3);
        result.pieces << qCubicSegment2D({p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y},
                                         {p[3].x, p[3].y});
    };
    if (last < 0) {
        result.error =
            FitCurves::FitCurve(points, tolerance, collect, useEndTangents, splitAllowed);
    } else {
        result.error = FitCurves::FitCurve(points, tolerance, collect, first, last, useEndTangents,
                                           splitAllowed);
    }
    return result;
}

// Squared distance from a sample to the nearest point of the pieces, sampled densely.
double squaredDistanceToPieces(const QVector<qCubicSegment2D>& pieces, const QPointF& p)
{
    // With no pieces this huge value is returned, so an upper-bound check fails instead of passing
    // on nothing.
    double best = 1e300;
    for (const auto& piece : pieces) {
        // Both ends, t = 0 and t = 1, are included. Sampling can only overstate the true distance,
        // so it cannot hide a miss.
        for (int i = 0; i <= 400; i++) {
            const QPointF d = piece.posAtT(i / 400.) - p;
            best = std::min(best, d.x() * d.x() + d.y() * d.y());
        }
    }
    return best;
}

QVector<QPointF> wave(int count)
{
    QVector<QPointF> points;
    for (int i = 0; i < count; i++) {
        const double x = i * 2.0;
        points << QPointF(x, 30 * std::sin(x / 15));
    }
    return points;
}

void expectJoined(const Fit& f, const QVector<QPointF>& points, int first, int last)
{
    // A failed ASSERT leaves only this helper, not the calling test. It keeps first() and last()
    // below off an empty list.
    ASSERT_FALSE(f.pieces.isEmpty());
    kelotest::expectNear(f.pieces.first().p0(), points.at(first), 0);
    kelotest::expectNear(f.pieces.last().p3(), points.at(last), 0);
    for (int i = 1; i < f.pieces.count(); i++) {
        kelotest::expectNear(f.pieces.at(i).p0(), f.pieces.at(i - 1).p3(), 0);
    }
}
} // namespace

TEST(FitCurves, TwoSamples)
{
    const QVector<QPointF> points{{0, 0}, {9, 0}};
    const auto fixed = fit(points, 1, true, true);
    ASSERT_EQ(fixed.pieces.count(), 1);
    kelotest::expectNear(fixed.pieces[0].c1(), {3, 0}, 1e-9);
    kelotest::expectNear(fixed.pieces[0].c2(), {6, 0}, 1e-9);

    // The search keeps the first direction pair tried: both controls along +x.
    const auto searched = fit({{0, 0}, {0, 9}}, 1, false, true);
    ASSERT_EQ(searched.pieces.count(), 1);
    kelotest::expectNear(searched.pieces[0].c1(), {3, 0}, 1e-9);
    kelotest::expectNear(searched.pieces[0].c2(), {3, 9}, 1e-9);
}

TEST(FitCurves, CollinearSamplesGiveOneStraightPiece)
{
    QVector<QPointF> points;
    for (int i = 0; i <= 10; i++)
        points << QPointF(i * 3, i * 4);
    const auto f = fit(points, 0.5, true, true);
    ASSERT_EQ(f.pieces.count(), 1);
    EXPECT_LT(f.error, 1e-9);
    EXPECT_TRUE(f.pieces[0].isLine());
}

TEST(FitCurves, ErrorStaysUnderTolerance)
{
    struct Case
    {
        bool useEndTangents;
        double tolerance;
    };
    // The tolerance is held against a squared distance, so 4 lets a sample lie 2 units off and 0.1
    // about 0.32.
    const Case cases[] = {{true, 1}, {true, 0.1}, {false, 1}, {false, 4}};
    const auto points = wave(60);
    for (const auto& c : cases) {
        const auto f = fit(points, c.tolerance, c.useEndTangents, true);
        expectJoined(f, points, 0, points.count() - 1);
        EXPECT_LT(f.error, c.tolerance);
        for (const QPointF& p : points) {
            EXPECT_LT(squaredDistanceToPieces(f.pieces, p), c.tolerance + 1e-6);
        }
    }
}

TEST(FitCurves, SplitCountFollowsTheData)
{
    const auto points = wave(30);
    // A zero tolerance splits the fixed-tangent fit down to pairs of samples.
    const auto pairs = fit(points, 0, true, true);
    // 30 samples have 29 neighbouring pairs, each with its own piece.
    EXPECT_EQ(pairs.pieces.count(), points.count() - 1);
    expectJoined(pairs, points, 0, points.count() - 1);

    for (const bool tangents : {true, false}) {
        // With splitting off, one piece is still delivered, and the returned error tells that it
        // misses the tolerance.
        const auto single = fit(points, 0.0001, tangents, false);
        EXPECT_EQ(single.pieces.count(), 1);
        EXPECT_GT(single.error, 0.0001);
    }
}

TEST(FitCurves, RangeAndDegenerateInput)
{
    const auto points = wave(40);
    const auto part = fit(points, 1, false, true, 10, 25);
    expectJoined(part, points, 10, 25);

    for (const bool tangents : {true, false}) {
        // A single point, a range of one sample and a range ending past the last index, 39, all
        // deliver no piece.
        EXPECT_TRUE(fit({{1, 1}}, 1, tangents, true).pieces.isEmpty());
        EXPECT_TRUE(fit(points, 1, tangents, true, 5, 5).pieces.isEmpty());
        EXPECT_TRUE(fit(points, 1, tangents, true, 30, 45).pieces.isEmpty());
        // Coinciding samples have no direction, yet they give one piece with its control on the
        // shared point.
        const auto same = fit({{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 1, tangents, true);
        ASSERT_EQ(same.pieces.count(), 1);
        kelotest::expectNear(same.pieces[0].c1(), {2, 2}, 0);
    }
}

TEST(FitCurves, VectorHelpers)
{
    Point2Struct v{3, 4};
    EXPECT_EQ(V2Length(&v), 5);
    V2Scale(&v, 10);
    EXPECT_NEAR(v.x, 6, 1e-12);
    // V2Scale sets the length rather than multiplying it: (3, 4) became (6, 8), and -5 turns that
    // around to (-3, -4).
    V2Scale(&v, -5);
    EXPECT_NEAR(v.y, -4, 1e-12);
    Point2Struct zero{0, 0};
    V2Normalize(&zero);
    V2Scale(&zero, 3);
    EXPECT_EQ(zero.x, 0);
    const Point2Struct r = rotatePoint(M_PI / 2, {1, 0});
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
}
