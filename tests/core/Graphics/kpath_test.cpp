/*
 * Tests kPath from its stored verbs and points up to the questions asked of the whole shape:
 * walking, containment, bounds, and conversion to and from QPainterPath and 2geom. The stored
 * verbs and the walk of kPath::Iter can differ, because the iterator adds a closing line that is
 * not stored, so tests choose between verbs() and iterate() with care. Curved bounds are checked
 * against points sampled from the Qt version of the same path.
 */
#include "Graphics/kpath.h"

#include <QPainterPath>

#include <2geom/pathvector.h>

#include <gtest/gtest.h>

namespace {

using Verb = kPath::Verb;

// Collects the verbs of a walk and, if asked, one point for each of them. The ends list stays in
// step with the verbs, so the same index fits both.
QVector<Verb> iterate(const kPath& path, QVector<kPoint>* ends = nullptr)
{
    QVector<Verb> verbs;
    kPath::Iter it(path);
    kPoint pts[4];
    for (Verb v = it.next(pts); v != Verb::done; v = it.next(pts)) {
        verbs << v;
        if (!ends)
            continue;
        // A segment's points begin with the one it starts from, so the end sits at 1 for a line, 2
        // for a quadratic and 3 for a cubic. A move has just its own point at 0.
        const int n = v == Verb::move    ? 0
                      : v == Verb::line  ? 1
                      : v == Verb::quad  ? 2
                      : v == Verb::cubic ? 3
                                         : 0;
        ends->append(pts[n]);
    }
    return verbs;
}

kPath square(float x, float y, float side)
{
    kPath p;
    p.addRect(kRect::fromXYWH(x, y, side, side));
    return p;
}

} // namespace

TEST(kPathTest, IteratorReportsClosingLineBeforeClose)
{
    kPath p;
    p.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10).close();
    QVector<kPoint> ends;
    EXPECT_EQ(iterate(p, &ends),
              (QVector<Verb>{Verb::move, Verb::line, Verb::line, Verb::line, Verb::close}));
    // Index 3 is the added line, which must lead back to the start of the contour.
    EXPECT_EQ(ends.at(3), kPoint(0, 0));

    // A contour already back at its start gets no extra line.
    kPath q;
    q.moveTo(0, 0).lineTo(10, 0).lineTo(0, 0).close();
    EXPECT_EQ(iterate(q), (QVector<Verb>{Verb::move, Verb::line, Verb::line, Verb::close}));
    // The stored verbs are untouched by the walk.
    EXPECT_EQ(p.countVerbs(), 4);
}

TEST(kPathTest, SegmentAfterCloseContinuesFromContourStart)
{
    kPath p;
    p.moveTo(5, 5).lineTo(10, 5).lineTo(10, 10).close().lineTo(0, 20);
    EXPECT_EQ(p.verbs(), (QVector<Verb>{Verb::move, Verb::line, Verb::line, Verb::close, Verb::move,
                                        Verb::line}));
    // The point at index 3 belongs to the inserted move, which goes to the start of the closed
    // contour and not to its last corner at (10, 10).
    EXPECT_EQ(p.points().at(3), kPoint(5, 5));
    kPath empty;
    // Without a contour to continue, the line starts from the origin.
    empty.lineTo(1, 1);
    EXPECT_EQ(empty.points().first(), kPoint(0, 0));
}

TEST(kPathTest, FillTypesDecideInsideOfNestedSquares)
{
    // Two squares in the same direction: the inner one has winding 2.
    kPath p = square(0, 0, 100);
    p.addPath(square(25, 25, 50));
    struct Case
    {
        int fillType;
        bool outer;
        bool inner;
        bool outside;
    };
    // The point (10, 10) has winding 1 and (50, 50) has winding 2. Type 0 fills whatever is not
    // zero, type 1 fills odd counts, and 2 and 3 turn those two answers round.
    const Case cases[] = {{0, true, true, false},
                          {1, true, false, false},
                          {2, false, false, true},
                          {3, false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fillType);
        p.setFillType(c.fillType);
        EXPECT_EQ(p.contains(10, 10), c.outer);
        EXPECT_EQ(p.contains(50, 50), c.inner);
        EXPECT_EQ(p.contains(150, 50), c.outside);
    }
    // A number outside the known types falls back to winding.
    p.setFillType(7);
    EXPECT_EQ(p.fillType(), kPath::FillType::winding);
}

TEST(kPathTest, ContainsFollowsCurvesNotControlPolygon)
{
    kPath circle;
    circle.addCircle(0, 0, 10);
    EXPECT_TRUE(circle.contains(0, 0));
    EXPECT_TRUE(circle.contains(9.9f, 0));
    // On the diagonal, 6.9 lies 9.76 from the centre and 7.2 lies 10.18, so the pair brackets the
    // radius of 10 where a polygon through the control points would be off.
    EXPECT_TRUE(circle.contains(6.9f, 6.9f));
    EXPECT_FALSE(circle.contains(7.2f, 7.2f));
    EXPECT_FALSE(circle.contains(10.1f, 0));
    // An unclosed contour is filled as if closed.
    kPath open;
    // The missing side is the diagonal from (10, 10) to (0, 0): (8, 2) lies on the filled side of
    // it and (2, 8) beyond it.
    open.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10);
    EXPECT_TRUE(open.contains(8, 2));
    EXPECT_FALSE(open.contains(2, 8));
}

TEST(kPathTest, CircleIsFourCubicsOnTheRadius)
{
    kPath circle;
    circle.addCircle(50, 50, 20);
    int cubics = 0;
    for (Verb v : circle.verbs())
        cubics += v == Verb::cubic;
    EXPECT_EQ(cubics, 4);
    const kRect tight = circle.computeTightBounds();
    EXPECT_NEAR(tight.left, 30, 1e-3);
    EXPECT_NEAR(tight.right, 70, 1e-3);
    EXPECT_NEAR(tight.top, 30, 1e-3);
    EXPECT_NEAR(tight.bottom, 70, 1e-3);
    // A half turn of weight 0 is split before it becomes cubics.
    kPath half;
    half.moveTo(10, 0).conicTo({10, 0}, {-10, 0}, 0.f);
    EXPECT_EQ(half.countVerbs(), 2);
}

TEST(kPathTest, TightBoundsExcludeControlPoints)
{
    kPath p;
    // The curve is highest at its middle, where y = 3/8 * 100 + 3/8 * 100 = 75. The plain bounds
    // take in the control points and so reach 100.
    p.moveTo(0, 0).cubicTo(0, 100, 100, 100, 100, 0);
    EXPECT_EQ(p.bounds().bottom, 100.f);
    EXPECT_NEAR(p.computeTightBounds().bottom, 75.f, 1e-4);
}

// the bounds of points taken densely along every segment
kRect sampledBounds(const kPath& path)
{
    // The rectangle starts inside out, so the first point replaces all four sides.
    kRect r(INFINITY, INFINITY, -INFINITY, -INFINITY);
    const auto include = [&r](const QPointF& p) {
        r = kRect(std::min(r.left, float(p.x())), std::min(r.top, float(p.y())),
                  std::max(r.right, float(p.x())), std::max(r.bottom, float(p.y())));
    };
    const QPainterPath q = path.toQPainterPath();
    for (int i = 0; i <= 4000; i++)
        include(q.pointAtPercent(i / 4000.));
    // A corner may fall between two samples, so the points of moves and lines are added exactly.
    // Elements of a curve are skipped because they include control points, which may lie outside
    // the shape.
    for (int i = 0; i < q.elementCount(); i++)
        if (!q.elementAt(i).isCurveTo() && q.elementAt(i).type != QPainterPath::CurveToDataElement)
            include(q.elementAt(i));
    return r;
}

TEST(kPathTest, TightBoundsFollowEveryCurveThatReachesOut)
{
    struct Case
    {
        const char* name;
        kPath path;
    };
    // The shapes mix curves that widen the bounds with curves that do not. The quadratic with its
    // control point at y = -40 rises to -20 only, while the S must add nothing to the box of its
    // two ends.
    Case cases[] = {
        {"a curve bulging past its ends", kPath().moveTo(0, 0).cubicTo(-30, 50, 130, 50, 100, 0)},
        {"an S inside its own ends", kPath().moveTo(0, 0).cubicTo(60, 10, 40, 90, 100, 100)},
        {"a quadratic past a line",
         kPath().moveTo(0, 0).lineTo(50, 0).quadTo(80, -40, 100, 0).lineTo(100, 20)},
        {"a curve starting a contour after a close",
         kPath().moveTo(10, 10).lineTo(20, 10).lineTo(20, 20).close().cubicTo(-40, 0, -40, 30, 15,
                                                                              15)},
        {"a curve with one control point out",
         kPath().moveTo(0, 0).lineTo(100, 0).lineTo(100, 100).cubicTo(50, 50, 50, 200, 0, 100)},
        {"a curve inside another's reach",
         kPath().moveTo(0, 0).cubicTo(0, 200, 100, 200, 100, 0).cubicTo(90, 60, 10, 60, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kRect tight = c.path.computeTightBounds();
        const kRect sampled = sampledBounds(c.path);
        EXPECT_NEAR(tight.left, sampled.left, 1e-2);
        EXPECT_NEAR(tight.top, sampled.top, 1e-2);
        EXPECT_NEAR(tight.right, sampled.right, 1e-2);
        EXPECT_NEAR(tight.bottom, sampled.bottom, 1e-2);
    }
}

TEST(kPathTest, QPainterPathContoursBackAtStartBecomeClosed)
{
    QPainterPath q;
    q.addRect(0, 0, 10, 10);
    q.addRect(20, 0, 10, 10);
    const kPath p = kPath::fromQPainterPath(q);
    // Qt draws a rectangle as a move and four lines, the last one back to the start. That line is
    // kept and the close added after it.
    EXPECT_EQ(p.verbs(), (QVector<Verb>{Verb::move, Verb::line, Verb::line, Verb::line, Verb::line,
                                        Verb::close, Verb::move, Verb::line, Verb::line, Verb::line,
                                        Verb::line, Verb::close}));
    EXPECT_TRUE(kPath::fromQPainterPath(QPainterPath()).isEmpty());

    kPath c;
    c.addCircle(0, 0, 5);
    c.setFillType(kPath::FillType::evenOdd);
    const QPainterPath back = c.toQPainterPath();
    EXPECT_EQ(back.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(back.contains(QPointF(0, 0)));
    EXPECT_NEAR(back.boundingRect().width(), 10, 1e-4);
}

TEST(kPathTest, GeomRoundTripKeepsCurvesAndClosing)
{
    kPath p;
    p.moveTo(0, 0).quadTo(5, 10, 10, 0).cubicTo(10, -5, 5, -5, 3, -2).close();
    p.moveTo(20, 20).lineTo(30, 20);
    const Geom::PathVector g = p.toGeom();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[0].closed());
    EXPECT_FALSE(g[1].closed());
    const kPath back = kPath::fromGeom(g);
    EXPECT_EQ(iterate(back), iterate(p));
    // Comparing points as well is needed: a closing line stored by the conversion would give the
    // same walk, but it would leave an extra point here.
    EXPECT_EQ(back.points(), p.points());
}

TEST(kPathTest, TransformAndAppendMapPoints)
{
    kPath p = square(0, 0, 10);
    p.transform(QTransform::fromScale(2, 3));
    EXPECT_EQ(p.bounds(), kRect(0, 0, 20, 30));
    kPath q;
    // The offset is added to points that are already scaled, so the right edge is 20 + 5 and the
    // bottom 30 + 5.
    q.addPath(p, 5, 5);
    EXPECT_EQ(q.bounds(), kRect(5, 5, 25, 35));
    EXPECT_EQ(q.verbs(), p.verbs());
}
