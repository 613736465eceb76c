/*
 * Turns paths into brush strokes and paints them. The builders take a path's contours, offset
 * copies of it or hatch lines across it, and give each cubic segment its share of the pressure,
 * time, width and spacing curves. Painting walks a run segment by segment and hands one pen state
 * along, so that the run comes out as a continuous stroke. Distances that would give no lines, or
 * far too many, add nothing to the result instead of raising an error.
 */
#include "brushstrokeset.h"

#include "Graphics/kpath.h"
#include "Segments/cubiclist.h"
#include "pathsolidify.h"
#include "simplemath.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Tilt of the strokes built here: none, at every t.
const qCubicSegment1D sZero(0, 0, 0, 0);

bool hasContour(const kPath& path)
{
    return !path.isEmpty();
}

} // namespace

QRect BrushStrokeSet::execute(MyPaintBrush* brush, MyPaintSurface* surface,
                              double largestStep) const
{
    return execute(brush, surface, largestStep, BrushStroke::sLibraryRange());
}

// `down` goes from stroke to stroke: each reads whether the one before ended on the surface and
// leaves its own answer. After a stroke that ends outside `within`, the next one presses anew
// where it comes in. The result unites the changed rectangles and is null if nothing was painted.
QRect BrushStrokeSet::execute(MyPaintBrush* brush, MyPaintSurface* surface, double largestStep,
                              const QRectF& within) const
{
    QRect changed;
    // the first stroke presses, the others carry it on
    bool down = false;
    for (const auto& stroke : fStrokes)
        changed |= stroke.executeWithin(brush, surface, down, largestStep, within);
    return changed;
}

// The curves are cut by arc length, not by number of segments: segments of 30 and 10 pixels get
// the parts 0 to 0.75 and 0.75 to 1. One segment's s1 is the next one's s0, so the curves do not
// jump at a join. A total of zero or NaN has no such fractions and gives an empty set.
BrushStrokeSet BrushStrokeSet::sFromCubicList(const CubicList& segs, const qCubicSegment1D& time,
                                              const qCubicSegment1D& pressure,
                                              const qCubicSegment1D& width,
                                              const qCubicSegment1D& spacing)
{
    BrushStrokeSet set;
    CubicList list = segs;
    const double total = list.getTotalLength();
    if (!(total > 0))
        return set;
    double s = 0;
    for (const auto& seg : list) {
        const double s0 = s / total;
        s += seg.length();
        const double s1 = s / total;
        BrushStroke stroke;
        stroke.fStroke = seg;
        stroke.fPressure = pressure.tFragment(s0, s1);
        stroke.fTimeCurve = time.tFragment(s0, s1);
        stroke.fWidthCurve = width.tFragment(s0, s1);
        stroke.fSpacingCurve = spacing.tFragment(s0, s1);
        stroke.fXTilt = sZero;
        stroke.fYTilt = sZero;
        set.fStrokes << stroke;
    }
    return set;
}

QList<BrushStrokeSet> BrushStrokeSet::sFromSkPath(const kPath& path, const qCubicSegment1D& time,
                                                  const qCubicSegment1D& pressure,
                                                  const qCubicSegment1D& width,
                                                  const qCubicSegment1D& spacing)
{
    QList<BrushStrokeSet> result;
    for (auto& contour : CubicList::sMakeFromSkPath(path)) {
        if (contour.isEmpty())
            continue;
        const double length = contour.getTotalLength();
        // Must come before the division below, which a length near zero would blow up.
        if (isZero4Dec(length) || !std::isfinite(length))
            continue;
        // At a length of 200 the fragment ends at 1.05. The curves are then spread over the
        // lengthened run, so they reach their end after the overrun, not at the join.
        const double end = contour.isClosed() ? 1 + 10 / length : 1;
        result << sFromCubicList(contour.getFragmentUnbound(0, end), time, pressure, width,
                                 spacing);
    }
    return result;
}

QList<BrushStrokeSet> BrushStrokeSet::sOutlineStrokesForSkPath(
    const kPath& path, const qCubicSegment1D& time, const qCubicSegment1D& pressure,
    const qCubicSegment1D& width, const qCubicSegment1D& spacing, double lineDistance,
    double bandWidth)
{
    auto result = sFromSkPath(path, time, pressure, width, spacing);
    const double h = lineDistance / 2;
    const double bigH = bandWidth / 2;
    // Passes only a band wider than lineDistance and a positive h, without which d would never
    // advance. The negated comparisons stop NaN as well. The strokes along the path itself are
    // returned either way.
    if (!(bigH - h > h - bigH) || !(h > 0) || (bigH - h) / h > sMaxRuns)
        return result;
    // With lineDistance 4 and bandWidth 12, h is 2 and bigH 6: d takes -4, -2, 0 and 2.
    for (double d = h - bigH; d < bigH - h; d += h) {
        kPath offset;
        gSolidify(d, path, &offset);
        if (hasContour(offset))
            result << sFromSkPath(offset, time, pressure, width, spacing);
    }
    return result;
}

QList<BrushStrokeSet>
BrushStrokeSet::sFillStrokesForSkPath(const kPath& path, const qCubicSegment1D& time,
                                      const qCubicSegment1D& pressure, const qCubicSegment1D& width,
                                      const qCubicSegment1D& spacing, double lineDistance)
{
    QList<BrushStrokeSet> result;
    const QRectF bounds = path.bounds().toQRectF();
    // The longer side decides: bounds of 100 by 40 at a distance of 10 give n = 10, so offsets
    // from -10 to -90. A zero distance makes n infinite or NaN, and the check below ends it there.
    const double n = std::max(std::ceil(bounds.width() / lineDistance),
                              std::ceil(bounds.height() / lineDistance));
    if (!(n > 1) || n > sMaxRuns)
        return result;
    for (int k = 1; k < int(n); k++) {
        kPath shrunk;
        gSolidify(-k * lineDistance, path, &shrunk);
        if (!hasContour(shrunk))
            continue;
        const auto sets = sFromSkPath(shrunk, time, pressure, width, spacing);
        // The strokes of one depth are laid down ten times before the next depth begins.
        for (int i = 0; i < 10; i++)
            result << sets;
    }
    return result;
}

QList<BrushStrokeSet> BrushStrokeSet::sLineFillStrokesForSkPath(
    const kPath& path, const qCubicSegment1D& time, const qCubicSegment1D& pressure,
    const qCubicSegment1D& width, const qCubicSegment1D& spacing, double angle, double lineDistance)
{
    QList<BrushStrokeSet> result;
    const auto contours = CubicList::sMakeFromSkPath(path);
    const QRectF bounds = path.bounds().toQRectF();
    // The lines run across the bounds as seen turned by the angle about their
    // centre, so that they cover the path whatever the angle.
    const QPointF centre = bounds.center();
    // The last call acts on a point first: the centre goes to the origin, the turn follows, then
    // the way back.
    QTransform toLines;
    toLines.translate(centre.x(), centre.y());
    toLines.rotate(-angle);
    toLines.translate(-centre.x(), -centre.y());
    const QRectF across = toLines.mapRect(bounds);
    const QTransform fromLines = toLines.inverted();
    // A height of 25 at a distance of 10 gives 3 lines, at 0, 10 and 20 below the top.
    const double count = std::ceil(across.height() / lineDistance);
    if (!(count > 0) || count > sMaxRuns)
        return result;
    for (int i = 0; i < int(count); i++) {
        const double y = across.top() + i * lineDistance;
        const QLineF line(fromLines.map(QPointF(across.left(), y)),
                          fromLines.map(QPointF(across.right(), y)));
        QList<QPointF> pts;
        for (const auto& contour : contours)
            contour.lineIntersections(line, pts);
        // several contours add their crossings one after the other: pair them in
        // their order along the line
        const QPointF dir = line.p2() - line.p1();
        std::sort(pts.begin(), pts.end(), [&dir](const QPointF& a, const QPointF& b) {
            return QPointF::dotProduct(a, dir) < QPointF::dotProduct(b, dir);
        });
        // Crossings 0 and 1 bound one stretch, 2 and 3 the next; an odd one left at the end has no
        // partner and is dropped.
        for (int j = 0; j + 1 < pts.count(); j += 2) {
            const QPointF a = pts.at(j);
            const QPointF b = pts.at(j + 1);
            BrushStroke stroke;
            // Control points at the thirds make the cubic a straight line on which t grows evenly
            // with length.
            stroke.fStroke =
                qCubicSegment2D(a, 2. / 3 * a + 1. / 3 * b, 1. / 3 * a + 2. / 3 * b, b);
            stroke.fPressure = pressure;
            stroke.fTimeCurve = time;
            stroke.fWidthCurve = width;
            stroke.fSpacingCurve = spacing;
            stroke.fXTilt = sZero;
            stroke.fYTilt = sZero;
            // A set for each stretch, so the brush lifts between them and the full curves run over
            // each.
            BrushStrokeSet set;
            set.fStrokes << stroke;
            result << set;
        }
    }
    return result;
}
