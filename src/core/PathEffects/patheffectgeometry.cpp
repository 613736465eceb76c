/*
 * Converts between paths and lists of cubic segments for the effects, and hatches shapes. Hatching
 * takes two steps: gStartHatching splits the path into contours, lays lines over its bounds and
 * empties it, then gHatchPieces cuts each line at the contours.
 */
#include "patheffectgeometry.h"

#include "Segments/cubiclist.h"

#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

double distance(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length();
}

} // namespace

void gAppendCubicList(const CubicList& list, kPath* dst)
{
    if (list.isEmpty())
        return;
    kPath path;
    QPointF first;
    QPointF last;
    bool started = false;
    for (const auto& seg : list) {
        // A gap over 0.1 starts a new contour. After an end at (10, 0), a segment starting at (10,
        // 0.05) is joined on from (10, 0), while one starting at (10, 0.5) begins anew.
        if (!started || distance(seg.p0(), last) > 0.1) {
            if (started && distance(last, first) < 0.01)
                path.close();
            path.moveTo(kPoint::fromQPointF(seg.p0()));
            first = seg.p0();
            started = true;
        }
        path.cubicTo(kPoint::fromQPointF(seg.c1()), kPoint::fromQPointF(seg.c2()),
                     kPoint::fromQPointF(seg.p3()));
        last = seg.p3();
    }
    // The last contour is closed by the list's own flag, not by the distance test used for the
    // earlier ones.
    if (list.isClosed())
        path.close();
    dst->addPath(path);
}

bool HatchLines::lay(const QRectF& bounds, double angle, double distance)
{
    lines.clear();
    const bool finite = std::isfinite(bounds.x()) && std::isfinite(bounds.y()) &&
                        std::isfinite(bounds.width()) && std::isfinite(bounds.height());
    // Written as a negation so that a distance that is not a number fails too.
    if (!finite || !std::isfinite(angle) || !(distance > 0) || !std::isfinite(distance))
        return false;
    const QPointF c = bounds.center();
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(angle);
    turn.translate(-c.x(), -c.y());
    // A rectangle turned about its centre by the angle or by its opposite has the same bounding
    // box. Turning that box by the angle therefore gives a frame that covers the bounds and whose
    // top edge has the direction of the lines.
    const QRectF r2 = turn.map(QPolygonF(bounds)).boundingRect();
    const QPointF p0 = turn.map(r2.topLeft());
    const QPointF p1 = turn.map(r2.topRight());
    const QPointF p2 = turn.map(r2.bottomRight());
    const double across = QLineF(p1, p2).length();
    // A frame 100 deep with distance 30 gets 4 lines, at 0, 30, 60 and 90.
    const double count = std::ceil(across / distance);
    // Checked before the conversion, since a double too large for int has no defined result.
    if (!(count <= sMaxLines))
        return false;
    const int n = int(count);
    // A frame without depth gets no lines but still succeeds; going on would divide by zero in
    // step.
    if (n <= 0)
        return true;
    const QPointF step = (p2 - p1) * (distance / across);
    lines.reserve(n);
    for (int i = 0; i < n; i++)
        lines << QLineF(p0 + i * step, p1 + i * step);
    return true;
}

bool gStartHatching(kPath& path, double angle, double distance, HatchLines& hatch,
                    QList<CubicList>& contours)
{
    // Contours and bounds have to be taken before the reset below empties the path.
    contours = CubicList::sMakeFromSkPath(path);
    const bool laid = hatch.lay(path.bounds().toQRectF(), angle, distance);
    const auto fillType = path.fillType();
    path.reset();
    path.setFillType(fillType);
    return laid;
}

QList<QLineF> gHatchPieces(const QLineF& line, const QList<CubicList>& contours)
{
    QList<QPointF> pts;
    for (const auto& contour : contours)
        contour.lineIntersections(line, pts);
    QList<QLineF> pieces;
    // Pairs entry with exit, which needs the points in order along the line: crossings at 0, 10,
    // 20 and 30 give the pieces 0 to 10 and 20 to 30. A last point without a partner is dropped.
    for (int i = 0; i + 1 < pts.count(); i += 2)
        pieces << QLineF(pts.at(i), pts.at(i + 1));
    return pieces;
}
