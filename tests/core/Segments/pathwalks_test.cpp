/*
 * Exercises the free functions that flatten a kPath to a polyline, visit it segment by segment and
 * split it into subpaths. Other tests cover contour direction, mapping t into and out of a
 * fragment, and drawing an ellipse of fixed pixel size. Each test builds its own input, so they
 * share no state and can run in any order. List counts are asserted before segments or parts are
 * indexed, so a wrong count ends the test first.
 */
#include "Graphics/kpath.h"
#include "Segments/pointhelpers.h"

#include <QImage>
#include <QPainter>

#include "support/points.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Returns the text of a std::exception thrown by f, or an empty string when nothing is thrown. A
// call that fails to throw therefore also fails the searches for a message in TMapping.
std::string errorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
} // namespace

TEST(PathWalks, PolylineOfStraightCurvesKeepsTheirEnds)
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    // The control point lies on the chord, so this quad is a straight run from 10 to 20 and must
    // come out as one line verb.
    path.quadTo(15, 0, 20, 0);
    const kPath poly = gPathToPolyline(path);
    const QVector<kPath::Verb> verbs{kPath::Verb::move, kPath::Verb::line, kPath::Verb::line};
    EXPECT_EQ(poly.verbs(), verbs);
    kelotest::expectNear(poly.points().last().toQPointF(), {20, 0}, 1e-4);
}

TEST(PathWalks, PolylineSamplesCurvesEveryTenUnits)
{
    // A flat arch whose length is between 20 and 30.
    const qCubicSegment2D arch({0, 0}, {8, 2}, {16, 2}, {24, 0});
    const double length = arch.length();
    ASSERT_GT(length, 20);
    ASSERT_LT(length, 30);
    kPath path;
    path.moveTo(0, 0);
    path.cubicTo(8, 2, 16, 2, 24, 0);
    // This is the first arch mirrored below the axis. Its length is the same, so the bounds
    // asserted for the arch hold for both curves.
    path.cubicTo(32, -2, 40, -2, 48, 0);
    path.close();
    const kPath poly = gPathToPolyline(path);
    // Sampling restarts at 10 on each curve: two samples and an end each.
    ASSERT_EQ(poly.countPoints(), 1 + 3 + 3 + 1);
    kelotest::expectNear(poly.points().at(1).toQPointF(), arch.posAtLength(10), 1e-4);
    kelotest::expectNear(poly.points().at(2).toQPointF(), arch.posAtLength(20), 1e-4);
    kelotest::expectNear(poly.points().at(3).toQPointF(), {24, 0}, 1e-4);
    EXPECT_EQ(poly.verbs().last(), kPath::Verb::close);
}

TEST(PathWalks, SegmentWalks)
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.quadTo(10, 10, 0, 10);
    path.close();
    path.moveTo(50, 50);
    path.cubicTo(60, 50, 70, 60, 70, 70);

    QList<qCubicSegment2D> segs;
    gForEverySegmentInPath(path, [&segs](const qCubicSegment2D& seg) { segs << seg; });
    // The closing line comes once.
    ASSERT_EQ(segs.count(), 4);
    // A quad is handed over as a cubic: c1 lies two thirds of the way from (10, 0) to the control
    // (10, 10), which gives y = 20/3.
    kelotest::expectNear(segs[1].c1(), {10, 20. / 3}, 1e-4);
    kelotest::expectNear(segs[2].p0(), {0, 10}, 1e-4);
    kelotest::expectNear(segs[2].p3(), {0, 0}, 1e-4);
    kelotest::expectNear(segs[3].p0(), {50, 50}, 1e-4);

    QList<kPath> paths;
    gForEverySegmentInPath(path, [&paths](const kPath& seg) { paths << seg; });
    ASSERT_EQ(paths.count(), 4);
    // The kPath callback receives the original verbs, so the quad stays a quad here instead of
    // being raised to a cubic.
    const QVector<kPath::Verb> quad{kPath::Verb::move, kPath::Verb::quad};
    EXPECT_EQ(paths[1].verbs(), quad);
    EXPECT_EQ(paths[2].verbs().last(), kPath::Verb::line);

    const std::function<void(const qCubicSegment2D&)> empty;
    EXPECT_THROW(gForEverySegmentInPath(path, empty), std::bad_function_call);
}

TEST(PathWalks, BreakApart)
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(1, 1);
    path.close();
    path.moveTo(5, 5);
    path.quadTo(6, 6, 7, 5);
    path.moveTo(9, 9);
    path.cubicTo(1, 2, 3, 4, 5, 6);
    // A new part starts at each moveTo, and the close verb stays with the part it ends.
    const auto parts = gBreakApart(path);
    ASSERT_EQ(parts.count(), 3);
    const QVector<kPath::Verb> first{kPath::Verb::move, kPath::Verb::line, kPath::Verb::close};
    EXPECT_EQ(parts[0].verbs(), first);
    kelotest::expectNear(parts[1].points().at(1).toQPointF(), {6, 6}, 1e-4);
    kelotest::expectNear(parts[2].points().last().toQPointF(), {5, 6}, 1e-4);
    EXPECT_TRUE(gBreakApart(kPath()).isEmpty());
}

TEST(PathWalks, Orientation)
{
    const auto line = [](QPointF a, QPointF b) { return qCubicSegment2D(a, a, b, b); };
    EXPECT_FALSE(gIsClockwise({}));
    // On screen (y down) this square turns clockwise.
    const QList<qCubicSegment2D> square{line({0, 0}, {10, 0}), line({10, 0}, {10, 10}),
                                        line({10, 10}, {0, 10}), line({0, 10}, {0, 0})};
    const bool cw = gIsClockwise(square);
    // Reversing a contour takes two steps: each segment is turned round, and prepend reverses
    // their order so that the ends still meet.
    QList<qCubicSegment2D> reversed;
    for (auto seg : square) {
        seg.reverse();
        reversed.prepend(seg);
    }
    EXPECT_NE(gIsClockwise(reversed), cw);
    EXPECT_FALSE(cw);
}

TEST(PathWalks, TMapping)
{
    EXPECT_NE(errorText([] { gMapTToFragment(0.2, 0.2, 0.5); }).find("Cannot map to zero range"),
              std::string::npos);
    EXPECT_NE(
        errorText([] { gMapTToFragment(0.6, 0.2, 0.5); }).find("Cannot map to negative range"),
        std::string::npos);
    EXPECT_NE(
        errorText([] { gMapTFromFragment(0.6, 0.2, 0.5); }).find("Cannot map to negative range"),
        std::string::npos);
    // A zero range is accepted in this direction because nothing is divided: 0.2 + 0.5 * 0 = 0.2.
    // The opposite mapping would divide by that zero.
    EXPECT_EQ(gMapTFromFragment(0.2, 0.2, 0.5), 0.2);
    // (0.4 - 0.2) / (0.6 - 0.2) = 0.5, and the next line goes back: 0.2 + 0.5 * 0.4 = 0.4.
    EXPECT_DOUBLE_EQ(gMapTToFragment(0.2, 0.6, 0.4), 0.5);
    EXPECT_DOUBLE_EQ(gMapTFromFragment(0.2, 0.6, 0.5), 0.4);
}

TEST(PathWalks, CosmeticEllipseKeepsItsPixelSize)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the zero alpha checks below depend on this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    gDrawCosmeticEllipse(&painter, {10, 10}, 5, 5);
    painter.end();
    // Centre (40, 40) in pixels, radius 5 pixels, not 20.
    EXPECT_EQ(qAlpha(image.pixel(40, 40)), 255);
    EXPECT_EQ(qAlpha(image.pixel(40, 43)), 255);
    EXPECT_EQ(qAlpha(image.pixel(40, 47)), 0);
    EXPECT_EQ(qAlpha(image.pixel(47, 40)), 0);
}
