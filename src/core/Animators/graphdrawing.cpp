/*
 * Turns the curves and points of the graph view into lines and small images drawn straight in
 * device pixels. A path is walked element by element, mapped to the device and added to a growing
 * list of polylines, which are then stroked in two passes. Points take another route: a centre is
 * rounded to a quarter pixel, and the picture for that fraction is fetched from a per-thread cache
 * and drawn at a whole pixel. Key drawing combines both ideas, with handle lines first and stamped
 * points over them.
 */
#include "graphdrawing.h"

#include "graphkey.h"
#include "qrealpoint.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <cmath>

namespace GraphDrawing {

namespace {

// where a new piece starts: on the end of the last polyline, or a polyline of its own
QPolygonF& polylineFrom(const QPointF& start, QList<QPolygonF>& polylines)
{
    // The last point must equal the start for the piece to join on, so a cubic ends on its exact
    // end point. An empty last polyline also forces a new one. The polyline returned holds at
    // least its start point.
    if (polylines.isEmpty() || polylines.last().isEmpty() || polylines.last().last() != start) {
        polylines.append(QPolygonF());
        polylines.last() << start;
    }
    return polylines.last();
}

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

void appendLine(QPointF a, QPointF b, const double minX, const double maxX,
                QList<QPolygonF>& polylines)
{
    // An infinite or NaN coordinate would spread through the clipping, so such a line is dropped
    // whole.
    if (!isFinite(a) || !isFinite(b))
        return;
    // the lines before the first and after the last key reach far past the view
    const auto clipped = [&](const QPointF& from, const QPointF& to, const double x) {
        // The divisor cannot be zero: clipping happens when one end lies strictly outside the
        // column and the other on it or beyond. From (-100, 0) to (100, 50) with the column at 0,
        // t is 0.5 and the cut point (0, 25).
        const double t = (x - from.x()) / (to.x() - from.x());
        return QPointF(x, from.y() + t * (to.y() - from.y()));
    };
    // The clipping below takes a as the left end. A line running leftwards is therefore added from
    // its left end too.
    if (a.x() > b.x())
        std::swap(a, b);
    // An empty polyline marks the break, and strokeCurves gets no line from it.
    if (b.x() < minX || a.x() > maxX) {
        polylines.append(QPolygonF());
        return;
    }
    const QPointF from = a.x() < minX ? clipped(a, b, minX) : a;
    const QPointF to = b.x() > maxX ? clipped(a, b, maxX) : b;
    polylineFrom(from, polylines) << to;
}

void appendCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p1,
                 const double minX, const double maxX, QList<QPolygonF>& polylines)
{
    if (!isFinite(p0) || !isFinite(c1) || !isFinite(c2) || !isFinite(p1))
        return;
    QPolygonF& line = polylineFrom(p0, polylines);
    // The curve stays within the hull of its four points, so their extreme x values bound it
    // without evaluating the cubic.
    const double lowX = std::min({p0.x(), c1.x(), c2.x(), p1.x()});
    const double highX = std::max({p0.x(), c1.x(), c2.x(), p1.x()});
    // out of sight: its ends keep the polyline whole
    if (highX < minX || lowX > maxX) {
        line << p1;
        return;
    }
    // a cubic strays from its chords by at most 3/4 of its largest second difference
    // over the squared number of pieces
    const QPointF d1 = p0 - 2 * c1 + c2;
    const QPointF d2 = c1 - 2 * c2 + p1;
    const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    // With dd at 120 and a tolerance of 0.2, the root of 450 is about 21.2, which gives 22 pieces.
    // A straight cubic with evenly spaced controls has dd 0 and is raised to one piece; the upper
    // limit bounds the work for huge curves.
    const int n = int(std::clamp(std::ceil(std::sqrt(0.75 * dd / sTolerance)), 1., 1024.));
    // Inner points only, weighted by the Bernstein polynomials. The end is added as given rather
    // than computed, so that rounding cannot part it from the start of the next piece.
    for (int i = 1; i < n; i++) {
        const double t = double(i) / n;
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double c = 3 * u * t * t;
        const double d = t * t * t;
        line << QPointF(a * p0.x() + b * c1.x() + c * c2.x() + d * p1.x(),
                        a * p0.y() + b * c1.y() + c * c2.y() + d * p1.y());
    }
    line << p1;
}

} // namespace

void appendFlattened(const QPainterPath& path, const QTransform& toDevice, const double minX,
                     const double maxX, QList<QPolygonF>& polylines)
{
    // The current position in device space, from which the next line or curve starts.
    QPointF last;
    const int count = path.elementCount();
    for (int i = 0; i < count; i++) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF point = toDevice.map(QPointF(e.x, e.y));
        if (e.isMoveTo()) {
            last = point;
        } else if (e.isLineTo()) {
            appendLine(last, point, minX, maxX, polylines);
            last = point;
        } else if (e.isCurveTo() && i + 2 < count) {
            // A cubic takes three elements in a QPainterPath: the curve element holds the first
            // control, the two after it the second control and the end. Both are consumed here,
            // hence the extra step of 2.
            const QPointF c2 = toDevice.map(QPointF(path.elementAt(i + 1)));
            const QPointF end = toDevice.map(QPointF(path.elementAt(i + 2)));
            appendCubic(last, point, c2, end, minX, maxX, polylines);
            last = end;
            i += 2;
        }
    }
}

void strokeCurves(QPainter* const p, const QList<QPolygonF>& polylines, const QColor& color)
{
    // as a line list: the stroker then joins nothing, which costs more than the curve
    QVector<QLineF> lines;
    for (const QPolygonF& line : polylines) {
        // Starts at 1, so polylines with fewer than two points add nothing.
        for (int i = 1; i < line.count(); i++)
            lines << QLineF(line.at(i - 1), line.at(i));
    }
    p->save();
    p->resetTransform();
    p->setBrush(Qt::NoBrush);
    // flat caps: square ones stick out at every turn of a flattened curve, whose ends lie
    // past the view anyway
    QPen pen(Qt::black, 4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    p->setPen(pen);
    // All of the black goes down before any colour, so where curves cross, the rim of one does not
    // cover the colour of another. The 2 px line over the 4 px one leaves a rim of 1 px on both
    // sides.
    p->drawLines(lines);
    pen.setColor(color);
    pen.setWidthF(2);
    p->setPen(pen);
    p->drawLines(lines);
    p->restore();
}

namespace {

// a quarter pixel apart: the stamp lands within an eighth of a pixel of the centre
constexpr int sPhases = 4;
using PointPictures = std::array<QImage, sPhases * sPhases>;

QImage pointPicture(const QColor& color, const bool selected, const bool hovered,
                    const double radius, const QPointF& phase)
{
    const double outer = hovered ? radius + 1 : radius;
    // The 4 spare pixels leave room for the phase and the soft edge. A hovered point of radius 6
    // has outer 7 and side 18: its centre is at most 9.75, so the disc reaches 16.75.
    const int side = 2 * int(std::ceil(outer)) + 4;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF center = QPointF(side / 2, side / 2) + phase;
    p.setBrush(Qt::black);
    p.drawEllipse(center, outer, outer);
    p.setBrush(selected ? color : color.lighter(150));
    p.drawEllipse(center, radius - 1, radius - 1);
    return image;
}

// The result refers into the cache, which a later call may clear or change, so it must be used
// before the next call.
const PointPictures& pointPictures(const QColor& color, const bool selected, const bool hovered,
                                   const double radius)
{
    // made on first use of each colour and state; the graph view paints on one thread only
    thread_local QHash<quint64, PointPictures> pictures;
    // The colour fills bits 0 to 31, the two states bits 32 and 33, and the radius in sixteenths
    // of a pixel the 16 bits from 34. Radii that round to the same sixteenth share their pictures.
    const quint64 key = quint64(color.rgba()) | quint64(selected) << 32 | quint64(hovered) << 33 |
                        quint64(qRound(radius * 16) & 0xffff) << 34;
    const auto it = pictures.constFind(key);
    if (it != pictures.constEnd())
        return *it;
    // a few colours are in use at a time
    if (pictures.count() > 256)
        pictures.clear();
    PointPictures made;
    for (int y = 0; y < sPhases; y++) {
        for (int x = 0; x < sPhases; x++) {
            // Row by vertical phase, column by horizontal phase: stampPoint indexes in the same
            // order.
            made[y * sPhases + x] = pointPicture(color, selected, hovered, radius,
                                                 QPointF(double(x) / sPhases, double(y) / sPhases));
        }
    }
    return *pictures.insert(key, made);
}

} // namespace

void stampPoint(QPainter* const p, const QPointF& deviceCenter, const QColor& color,
                const bool selected, const bool hovered, const double radius)
{
    // The limit keeps the later narrowing of whole pixels to int within range.
    if (!isFinite(deviceCenter) || std::abs(deviceCenter.x()) > 1e9 ||
        std::abs(deviceCenter.y()) > 1e9)
        return;
    // the centre in quarter pixels: whole pixels place the picture, the rest picks its phase
    const qint64 qx = std::llround(deviceCenter.x() * sPhases);
    const qint64 qy = std::llround(deviceCenter.y() * sPhases);
    // Rounds towards minus infinity, so the phase stays 0 to 3 left of and above the origin too.
    // For -0.3, qx is -1, the whole pixel -1 and the phase 3, which means -0.25. Plain division
    // would give pixel 0 and phase -1, an index outside the array.
    const auto floorDiv = [](const qint64 v) {
        return v >= 0 ? v / sPhases : -((-v + sPhases - 1) / sPhases);
    };
    const qint64 px = floorDiv(qx);
    const qint64 py = floorDiv(qy);
    const PointPictures& pictures = pointPictures(color, selected, hovered, radius);
    const QImage& picture = pictures[int(qy - py * sPhases) * sPhases + int(qx - px * sPhases)];
    // The unshifted centre lies at half the side, so the picture's corner goes that far up and
    // left of the whole pixel.
    const int half = picture.width() / 2;
    p->drawImage(QPoint(int(px) - half, int(py) - half), picture);
}

void drawPoint(QPainter* const p, const QrealPoint& point, const QColor& color,
               const QTransform& toDevice)
{
    stampPoint(p, toDevice.map(QPointF(point.getAbsFrame(), point.getValue())), color,
               point.isSelected(), point.isHovered(), point.getRadius());
}

void drawKey(QPainter* const p, const GraphKey& key, const QColor& color,
             const QTransform& toDevice)
{
    const bool selected = key.isSelected();
    if (selected) {
        const QPointF keyPoint = toDevice.map(QPointF(key.getAbsFrame(), key.getValueForGraph()));
        const QPen black(Qt::black, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        const QPen white(Qt::white, 0.75, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        const auto drawHandle = [&](const QPointF& ctrl) {
            const QPointF end = toDevice.map(ctrl);
            p->setPen(black);
            p->drawLine(keyPoint, end);
            p->setPen(white);
            p->drawLine(keyPoint, end);
        };
        if (key.getC0Enabled())
            drawHandle(QPointF(key.getC0AbsFrame(), key.getC0Value()));
        if (key.getC1Enabled())
            drawHandle(QPointF(key.getC1AbsFrame(), key.getC1Value()));
        p->setPen(Qt::NoPen);
    }
    drawPoint(p, *key.getKeyGraphPoint(), color, toDevice);
    if (!selected)
        return;
    // The handle points show under the conditions in which mousePress can pick them: key selected,
    // handle enabled, a neighbour on that side.
    if (key.getC0Enabled() && key.hasPrevKey())
        drawPoint(p, *key.getC0GraphPoint(), color, toDevice);
    if (key.getC1Enabled() && key.hasNextKey())
        drawPoint(p, *key.getC1GraphPoint(), color, toDevice);
}

} // namespace GraphDrawing
