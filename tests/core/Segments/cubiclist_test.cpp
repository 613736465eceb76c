/*
 * Tests CubicList, a chain of cubic segments, together with the functions that intersect a cubic
 * with a line and solve a cubic equation. Fragments are addressed by fractions of the total
 * length, with 0 to 1 as one pass, and the bounded fragment serves as the reference for the
 * wrapping one. Other expectations come from geometry worked out by hand or, for the closest
 * point, from a plain search over every segment.
 */
#include "Graphics/kpath.h"
#include "Segments/cubiclist.h"
#include "Segments/pointhelpers.h"

#include "support/points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {
// The ASSERT on the counts keeps at(i) in range, but it returns only from this helper, not from
// the calling test.
void expectSameSegments(const CubicList& got, const QList<qCubicSegment2D>& expected)
{
    ASSERT_EQ(got.count(), expected.count());
    for (int i = 0; i < got.count(); i++) {
        kelotest::expectNear(got.at(i).p0(), expected.at(i).p0(), 1e-9);
        kelotest::expectNear(got.at(i).c1(), expected.at(i).c1(), 1e-9);
        kelotest::expectNear(got.at(i).c2(), expected.at(i).c2(), 1e-9);
        kelotest::expectNear(got.at(i).p3(), expected.at(i).p3(), 1e-9);
    }
}

qCubicSegment2D lineSeg(const QPointF& a, const QPointF& b)
{
    // Controls on the end points make t uneven along the line: the position is 3t^2 - 2t^3 of the
    // way, so t = 0.25 reaches 0.156, not a quarter.
    return {a, a, b, b};
}

// An open wavy contour of two curved segments.
CubicList wavy()
{
    return CubicList({qCubicSegment2D({0, 0}, {10, 20}, {20, -20}, {30, 0}),
                      qCubicSegment2D({30, 0}, {40, 20}, {50, -20}, {60, 0})});
}

CubicList randomPath(std::mt19937& gen, int count)
{
    std::uniform_real_distribution<double> val(-30, 30);
    QList<qCubicSegment2D> segs;
    QPointF p(0, 0);
    for (int i = 0; i < count; i++) {
        const QPointF c1 = p + QPointF(val(gen), val(gen));
        // Each end lies 10 to 70 to the right of its start, so the path keeps advancing in x; the
        // next segment starts at the very same point.
        const QPointF e = p + QPointF(val(gen) + 40, val(gen));
        segs << qCubicSegment2D(p, c1, e + QPointF(val(gen), val(gen)), e);
        p = e;
    }
    return CubicList(segs);
}
} // namespace

TEST(CubicList, ClosedWhenEndsMeetWithinATenth)
{
    struct Case
    {
        // Distance from the last end (0, gap) to the start (0, 0). The limit is exclusive: 0.09
        // closes the path, 0.1 does not.
        double gap;
        bool closed;
    };
    const Case cases[] = {{0, true}, {0.09, true}, {0.1, false}, {5, false}};
    for (const auto& c : cases) {
        const CubicList list(
            {lineSeg({0, 0}, {10, 0}), lineSeg({10, 0}, {10, 10}), lineSeg({10, 10}, {0, c.gap})});
        EXPECT_EQ(list.isClosed(), c.closed) << c.gap;
        const CubicList copy(list);
        EXPECT_EQ(copy.isClosed(), c.closed);
    }
    EXPECT_FALSE(CubicList().isClosed());
}

TEST(CubicList, BoundedFragments)
{
    CubicList list({lineSeg({0, 0}, {5, 0}), lineSeg({5, 0}, {10, 0})});
    EXPECT_NEAR(list.getTotalLength(), 10, 1e-6);
    // Reversed bounds give nothing rather than being swapped, and so does a zero-length range,
    // while bounds outside 0 to 1 are clamped.
    EXPECT_TRUE(list.getFragment(0.6, 0.4).isEmpty());
    EXPECT_TRUE(list.getFragment(1, 1).isEmpty());
    expectSameSegments(list.getFragment(-1, 2), list.segments());

    auto curve = wavy();
    const double total = curve.getTotalLength();
    auto frag = curve.getFragment(0.2, 0.7);
    // The two segments have the same shape and so the same length, which puts their joint at 0.5:
    // 0.2 to 0.7 crosses it and yields two pieces, 0.1 to 0.3 stays in the first and yields one.
    ASSERT_EQ(frag.count(), 2);
    EXPECT_NEAR(frag.getTotalLength(), 0.5 * total, 0.05);
    kelotest::expectNear(frag.at(0).p3(), frag.at(1).p0(), 0);
    auto inside = curve.getFragment(0.1, 0.3);
    ASSERT_EQ(inside.count(), 1);
    EXPECT_NEAR(inside.getTotalLength(), 0.2 * total, 0.05);
}

TEST(CubicList, UnboundedFragmentsWrapOverTheEnd)
{
    auto list = wavy();
    struct Case
    {
        double min, max;
        QList<qCubicSegment2D> expected;
    };
    const auto whole = list.segments();
    const auto part = [&list](double a, double b) { return list.getFragment(a, b).segments(); };
    // Passing a whole number starts a new pass: 0.5 to 2.5 gives 0.5 to 1, one whole path, then 0
    // to 0.5. The start depends on the fractional part of the lower bound, so -0.5 starts at 0.5.
    const Case cases[] = {
        {0.25, 1.5, part(0.25, 1) + part(0, 0.5)},
        {0, 1.5, whole + part(0, 0.5)},
        {-0.5, 0.5, part(0.5, 1) + part(0, 0.5)},
        {1, 3, whole + whole},
        {0.2, 0.7, part(0.2, 0.7)},
        {0.5, 2.5, part(0.5, 1) + whole + part(0, 0.5)},
        {0.3, 1.3, part(0.3, 1) + part(0, 0.3)},
        // A whole lower fraction other than 0 behaves as 0 does.
        {1, 2.5, whole + part(0, 0.5)},
        {-2, -0.5, whole + part(0, 0.5)},
        {2, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max);
        expectSameSegments(list.getFragmentUnbound(c.min, c.max), c.expected);
    }
    EXPECT_TRUE(list.getFragmentUnbound(0.8, 0.2).isEmpty());
    // NaN fails every ordering comparison, so a check that only rejects min > max would let it
    // through, and an infinite end would ask for endless passes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(list.getFragmentUnbound(nan, 0.5).isEmpty());
    EXPECT_TRUE(list.getFragmentUnbound(0, inf).isEmpty());
    EXPECT_TRUE(list.getFragment(nan, 0.5).isEmpty());
}

TEST(CubicList, FromPath)
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.quadTo(20, 10, 10, 20);
    path.moveTo(50, 50);
    path.cubicTo(60, 40, 70, 60, 80, 50);
    const auto lists = CubicList::sMakeFromSkPath(path);
    ASSERT_EQ(lists.count(), 2);
    ASSERT_EQ(lists[0].count(), 2);
    kelotest::expectNear(lists[0].at(0).c1(), {0, 0}, 1e-9);
    kelotest::expectNear(lists[0].at(0).c2(), {10, 0}, 1e-9);
    // The quad raised to a cubic.
    kelotest::expectNear(lists[0].at(1).c1(), {10 + 2. / 3 * 10, 2. / 3 * 10}, 1e-6);
    kelotest::expectNear(lists[0].at(1).c2(), {10 + 2. / 3 * 10, 20 - 2. / 3 * 10}, 1e-6);
    ASSERT_EQ(lists[1].count(), 1);
    kelotest::expectNear(lists[1].at(0).c2(), {70, 60}, 1e-9);

    kPath rect;
    rect.addRect(kRect::fromXYWH(0, 0, 10, 5));
    const auto rects = CubicList::sMakeFromSkPath(rect);
    ASSERT_EQ(rects.count(), 1);
    EXPECT_EQ(rects[0].count(), 4);
    EXPECT_TRUE(rects[0].isClosed());
    EXPECT_TRUE(CubicList::sMakeFromSkPath(kPath()).isEmpty());
}

TEST(CubicList, SubdivideKeepsTheShape)
{
    const qCubicSegment2D seg({0, 0}, {10, 30}, {40, 30}, {50, 0});
    CubicList list({seg});
    list.subdivide(1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_NEAR(list.at(0).length(), seg.length() / 2, 0.01);
    kelotest::expectNear(list.at(0).p3(), list.at(1).p0(), 0);

    CubicList three({seg, lineSeg({50, 0}, {80, 0})});
    three.subdivide(3);
    // An argument of n cuts each segment n times, giving n + 1 pieces: 2 segments * 4 = 8.
    ASSERT_EQ(three.count(), 8);
    // The first cut falls at a quarter of the length, the second at t + (1 - t) * t = 1 - (1 -
    // t)^2; with t = 0.3 that would be 0.51, not 0.6.
    const double t = seg.tAtLength(seg.length() / 4);
    // The same t cuts the shrinking remainder each time.
    kelotest::expectNear(three.at(1).p3(), seg.posAtT(1 - (1 - t) * (1 - t)), 1e-9);
    kelotest::expectNear(three.at(3).p3(), {50, 0}, 1e-9);
    EXPECT_NEAR(three.getTotalLength(), seg.length() + 30, 0.05);

    CubicList none({seg});
    none.subdivide(0);
    EXPECT_EQ(none.count(), 1);
}

TEST(CubicList, SmoothOut)
{
    const QList<qCubicSegment2D> zigzag{lineSeg({0, 0}, {10, 10}), lineSeg({10, 10}, {20, 0}),
                                        lineSeg({20, 0}, {30, 10})};
    CubicList unchanged(zigzag);
    unchanged.opSmoothOut(0);
    expectSameSegments(unchanged, zigzag);

    CubicList open(zigzag);
    open.opSmoothOut(1);
    // An open path's outer handles have no neighbour to align with and stay on their points.
    kelotest::expectNear(open.at(0).c1(), {0, 0}, 1e-9);
    kelotest::expectNear(open.at(2).c2(), {30, 10}, 1e-9);
    for (int i = 1; i < 3; i++) {
        EXPECT_TRUE(gIsSmooth(open.at(i - 1).c2(), open.at(i).p0(), open.at(i).c1(), 1e-6));
        // A handle left on its point has no direction; asking for more than 1 unit shows that
        // smoothing really pulled it out.
        EXPECT_GT(std::hypot(open.at(i).c1().x() - open.at(i).p0().x(),
                             open.at(i).c1().y() - open.at(i).p0().y()),
                  1);
    }

    CubicList closed({lineSeg({0, 0}, {10, 0}), lineSeg({10, 0}, {10, 10}),
                      lineSeg({10, 10}, {0, 10}), lineSeg({0, 10}, {0, 0})});
    closed.opSmoothOut(1);
    for (int i = 0; i < 4; i++) {
        // (i + 3) % 4 is the segment before i, 3 for i = 0, so the joint between last and first is
        // checked too.
        const auto& prev = closed.at((i + 3) % 4);
        const auto& cur = closed.at(i);
        EXPECT_TRUE(gIsSmooth(prev.c2(), cur.p0(), cur.c1(), 1e-6)) << i;
    }
}

TEST(CubicList, LineIntersections)
{
    CubicList vertical({lineSeg({5, -10}, {5, 10})});
    // Starts with a point in it: a line of zero length must report 0 and leave the list as it was.
    QList<QPointF> pts{{1, 1}};
    EXPECT_EQ(vertical.lineIntersections(QLineF(3, 3, 3, 3), pts), 0);
    ASSERT_EQ(pts.count(), 1);
    pts.clear();
    EXPECT_EQ(vertical.lineIntersections(QLineF(0, 2, 10, 2), pts), 1);
    kelotest::expectNear(pts.at(0), {5, 2}, 1e-9);

    // Points come sorted along the direction of the line.
    auto curve = wavy();
    struct Case
    {
        QLineF line;
        bool ascendingX;
    };
    const Case cases[] = {{QLineF(-5, 0.5, 70, 0.5), true}, {QLineF(70, 0.5, -5, 0.5), false}};
    for (const auto& c : cases) {
        QList<QPointF> hits;
        const int n = curve.lineIntersections(c.line, hits);
        // Each segment rises above y = 0 in its first half and dips below in its second, so the
        // line at 0.5 cuts each one twice.
        EXPECT_GE(n, 4);
        for (int i = 1; i < hits.count(); i++) {
            EXPECT_EQ(hits.at(i - 1).x() < hits.at(i).x(), c.ascendingX);
        }
        for (const auto& p : hits)
            EXPECT_NEAR(p.y(), 0.5, 1e-6);
    }
}

TEST(CubicList, SegmentParallelToTheLineGivesNoInvalidPoints)
{
    struct Case
    {
        qCubicSegment2D seg;
        QLineF line;
        int count;
        QPointF hit;
    };
    // With evenly spaced controls parallel to the line, all terms along the normal but the
    // constant vanish, and dividing by the leading one would give NaN or infinity. The parabola
    // has y = 90t(1 - t), which is 10 at t of about 0.127 and 0.873; the last case has y = -15 +
    // 30t, which is 3 at t = 0.6.
    const Case cases[] = {
        // Evenly spaced controls on a line parallel to the line, beside it and on it.
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, QLineF(-5, 0, 40, 0), 0, {}},
        {{{0, 1}, {10, 1}, {20, 1}, {30, 1}}, QLineF(-5, 0, 40, 0), 0, {}},
        // Diagonal ones pass the bounds test and reach the solver.
        {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, QLineF(0, 0, 30, 30), 0, {}},
        {{{0, 0}, {10, 10}, {20, 20}, {30, 30}}, QLineF(0, 5, 25, 30), 0, {}},
        // No cubic term along the line's normal: a parabola, crossed twice.
        {{{0, 0}, {10, 30}, {20, 30}, {30, 0}}, QLineF(-5, 10, 40, 10), 2, {}},
        // Straight, evenly spaced, crossing the line once.
        {{{0, -15}, {0, -5}, {0, 5}, {0, 15}}, QLineF(-5, 3, 40, 3), 1, {0, 3}},
    };
    for (const auto& c : cases) {
        QList<QPointF> pts;
        EXPECT_EQ(cubicBezierLine(c.seg, c.line, pts), c.count);
        ASSERT_EQ(pts.count(), c.count);
        for (const auto& p : pts) {
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
            EXPECT_NEAR(p.y(), c.line.y1(), 1e-9); // the crossing lines are horizontal
        }
        if (c.count == 1)
            kelotest::expectNear(pts.at(0), c.hit, 1e-9);
    }
}

TEST(CubicList, CubicRoots)
{
    struct Case
    {
        // Coefficients of x^3 + ax^2 + bx + c. Real roots are expected in ascending order, a
        // repeated one as often as its multiplicity; 1, 1, 1 gives (x + 1)(x^2 + 1) and so only
        // -1.
        double a, b, c;
        int n;
        double roots[3];
    };
    const Case cases[] = {
        {-6, 11, -6, 3, {1, 2, 3}}, {0, 0, -8, 1, {2}},
        {0, 0, 0, 3, {0, 0, 0}},    {-4, 5, -2, 3, {1, 1, 2}}, // (x-1)^2 (x-2)
        {-5, 8, -4, 3, {1, 2, 2}},                             // (x-1)(x-2)^2
        {0, -7, 6, 3, {-3, 1, 2}},  {1, 1, 1, 1, {-1}},
    };
    for (const auto& c : cases) {
        double x[3] = {0, 0, 0};
        EXPECT_EQ(polySolveCubic(c.a, c.b, c.c, &x[0], &x[1], &x[2]), c.n);
        for (int i = 0; i < c.n; i++)
            EXPECT_NEAR(x[i], c.roots[i], 1e-6) << c.a << " " << i;
    }
}

TEST(CubicList, ClosestPointMatchesEverySegmentSearched)
{
    // An empty list has no closest point and reports the largest double, so a real distance
    // compares smaller.
    EXPECT_EQ(CubicList().minDistanceTo({1, 1}), std::numeric_limits<double>::max());
    std::mt19937 gen(17);
    auto path = randomPath(gen, 12);
    std::uniform_real_distribution<double> x(-20, 500), y(-80, 80);
    for (int i = 0; i < 30; i++) {
        const QPointF p(x(gen), y(gen));
        double best = std::numeric_limits<double>::max(), bestT = 0;
        QPointF bestPos;
        for (const auto& seg : path) {
            double t;
            QPointF pos;
            const double d = seg.minDistanceTo(p, &t, &pos);
            // Strict, so the earlier segment wins a tie. At a joint both neighbours can be equally
            // near, with t = 1 on one and 0 on the next, and the exact comparison of t below needs
            // the list to choose alike.
            if (d < best) {
                best = d;
                bestT = t;
                bestPos = pos;
            }
        }
        double t;
        QPointF pos;
        EXPECT_EQ(path.minDistanceTo(p, &t, &pos), best);
        EXPECT_EQ(t, bestT);
        EXPECT_EQ(pos, bestPos);
    }
}
