/*
 * Checks curves flattened into device-space polylines and points painted as stamps. Flattened
 * curves are measured against exact positions computed here, and clipping against hand-written
 * polylines. Stamps are compared pixel by pixel with the same discs drawn as antialiased ellipses.
 * appendFlattened adds to the list it is given, so the list is emptied before it is used again.
 */
#include "Animators/graphdrawing.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Evaluates the cubic in Bernstein form: t = 0 leaves only p0, t = 1 only p1, and t = 0.5 weighs
// the four points 1/8, 3/8, 3/8 and 1/8.
QPointF cubicAt(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p1,
                const double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

// Takes the smallest distance from p to any segment of the line. With fewer than two points there
// is no segment, and the huge start value comes back, which fails a tolerance check.
double distanceToPolyline(const QPointF& p, const QPolygonF& line)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i + 1 < line.count(); i++) {
        const QPointF a = line.at(i);
        const QPointF d = line.at(i + 1) - a;
        const double len2 = QPointF::dotProduct(d, d);
        // Projects p onto the segment and clamps to its ends. For p = (5, 3) and a segment from
        // (0, 0) to (10, 0), t is 50/100 = 0.5 and the distance 3. A segment of no length would
        // divide by zero, so its start point is used.
        const double t = len2 > 0 ? qBound(0., QPointF::dotProduct(p - a, d) / len2, 1.) : 0;
        const QPointF q = a + t * d - p;
        best = std::min(best, std::hypot(q.x(), q.y()));
    }
    return best;
}

TEST(GraphDrawing, FlattenedCubicStaysWithinTheToleranceInDeviceSpace)
{
    // frames and values scaled as the graph view scales them: 30 px a frame, 4 px a unit
    const QTransform toDevice = QTransform::fromScale(30, -4) * QTransform::fromTranslate(5, 500);
    const QPointF p0(0, 0), c1(3, 90), c2(5, -40), p1(10, 20);
    QPainterPath path;
    path.moveTo(p0);
    path.cubicTo(c1, c2, p1);
    QList<QPolygonF> polylines;
    // The limits lie far outside the curve, so clipping plays no part and both ends must survive.
    GraphDrawing::appendFlattened(path, toDevice, -1e9, 1e9, polylines);
    ASSERT_EQ(polylines.count(), 1);
    const QPolygonF& line = polylines.first();
    EXPECT_EQ(line.first(), toDevice.map(p0));
    // QTransform applies the left factor first: (10, 20) is scaled to (300, -80) and then moved to
    // (305, 420).
    EXPECT_EQ(line.last(), toDevice.map(p1));
    for (int i = 0; i <= 200; i++) {
        // Measuring from the exact curve to the polyline catches a bend that was cut off, which
        // checking only the polyline's own points would miss.
        const QPointF exact = toDevice.map(cubicAt(p0, c1, c2, p1, i / 200.));
        EXPECT_LE(distanceToPolyline(exact, line), GraphDrawing::sTolerance + 1e-9) << i;
    }
    // some dozens of points for a curve some 400 px long, not thousands
    EXPECT_LT(line.count(), 160);
}

TEST(GraphDrawing, LinesAreClippedToTheDeviceAndPiecesJoinOnlyWhereTheyMeet)
{
    QPainterPath path;
    // the run-in from far before the first key, then a segment, then one out of sight
    path.moveTo(-50000, 7);
    path.lineTo(10, 7);
    path.lineTo(20, 17);
    path.moveTo(5000, 0);
    path.lineTo(6000, 0);
    path.moveTo(30, 1);
    path.lineTo(40, 1);
    QList<QPolygonF> polylines;
    GraphDrawing::appendFlattened(path, QTransform(), -8, 108, polylines);
    QList<QPolygonF> drawn;
    // Clipping may leave pieces of fewer than two points. They draw nothing, so they are not
    // counted.
    for (const QPolygonF& line : polylines) {
        if (line.count() > 1)
            drawn << line;
    }
    ASSERT_EQ(drawn.count(), 2);
    // The run-in is cut at the left limit -8 and keeps its value 7. It meets the next line at (10,
    // 7), so both form one polyline.
    EXPECT_EQ(drawn.at(0), QPolygonF(QVector<QPointF>{{-8, 7}, {10, 7}, {20, 17}}));
    EXPECT_EQ(drawn.at(1), QPolygonF(QVector<QPointF>{{30, 1}, {40, 1}}));

    // what is not finite is left out
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QPainterPath broken;
    broken.moveTo(0, 0);
    broken.cubicTo(QPointF(1, nan), QPointF(2, 0), QPointF(3, 0));
    polylines.clear();
    GraphDrawing::appendFlattened(broken, QTransform(), -8, 108, polylines);
    // The start point may remain on its own, but no line may lead from it into the broken curve.
    for (const QPolygonF& line : polylines)
        EXPECT_LE(line.count(), 1);
}

// the share of pixels where a channel differs by more than limit
double differingShare(const QImage& a, const QImage& b, const int limit)
{
    // Both images need the same size, since b is read at the coordinates of a. A pixel counts
    // once, however many of its channels differ.
    int differing = 0;
    for (int y = 0; y < a.height(); y++) {
        for (int x = 0; x < a.width(); x++) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > limit || std::abs(qGreen(p) - qGreen(q)) > limit ||
                std::abs(qBlue(p) - qBlue(q)) > limit)
                differing++;
        }
    }
    return double(differing) / (a.width() * a.height());
}

TEST(GraphDrawing, StampedPointLooksAsTheDiscsItStandsFor)
{
    struct Case
    {
        QPointF center;
        bool selected;
        bool hovered;
        double radius;
    };
    const QColor color(0, 255, 255);
    // The centres include whole and fractional positions, because a stamp has to look right
    // between pixels too.
    for (const Case c :
         {Case{{16, 16}, true, false, 6}, Case{{16.3, 15.6}, false, false, 6},
          Case{{15.9, 16.45}, true, true, 4}, Case{{16.74, 16.12}, false, true, 6}}) {
        QImage stamped(32, 32, QImage::Format_ARGB32_Premultiplied);
        stamped.fill(QColor(60, 60, 60));
        QImage drawn = stamped;
        {
            QPainter p(&stamped);
            GraphDrawing::stampPoint(&p, c.center, color, c.selected, c.hovered, c.radius);
        }
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            // Hovering widens only the black outer disc by a pixel, while the coloured inner disc
            // keeps its size.
            const double outer = c.hovered ? c.radius + 1 : c.radius;
            p.drawEllipse(c.center, outer, outer);
            p.setBrush(c.selected ? color : color.lighter(150));
            p.drawEllipse(c.center, c.radius - 1, c.radius - 1);
        }
        // within an eighth of a pixel: only edge pixels differ, and a little
        EXPECT_LT(differingShare(stamped, drawn, 40), 0.01) << c.center.x();
        // Of the 32 * 32 = 1024 pixels at most 10 may differ above, but the one under the centre
        // must match exactly.
        EXPECT_EQ(stamped.pixel(int(std::floor(c.center.x())), int(std::floor(c.center.y()))),
                  drawn.pixel(int(std::floor(c.center.x())), int(std::floor(c.center.y()))))
            << c.center.x();
    }
}

} // namespace
