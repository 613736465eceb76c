/*
 * Turns a freehand stroke into cubic segments and those into a vector path. Samples gathered by
 * lineTo() are averaged by smooth(), and fit() then builds the cubics from the averaged points, so
 * each step has to be rerun after the one before it changes. Forced splits are indices into the
 * averaged points, not the raw samples. The fitted segments either become a new path box or extend
 * an existing path node by node.
 */
#include "drawpath.h"

#include "Boxes/smartvectorpath.h"
#include "MovablePoints/smartnodepoint.h"
#include "Segments/cubiclist.h"
#include "Segments/fitcurves.h"
#include "Segments/smoothcurves.h"
#include "simplemath.h"

#include <QLineF>

#include <algorithm>
#include <cfloat>
#include <cmath>

// a new path ending this close to its start is closed
static constexpr qreal sClosingDistance = 7;
// a segment starting farther than this from the previous end starts a new contour
static constexpr qreal sContourGap = 0.1;

void DrawPath::lineTo(const QPointF& pos)
{
    // A jump is filled with evenly spaced points: at distance 10, n is 3, and points at 1/4, 2/4
    // and 3/4 leave gaps of 2.5. The first sample has nothing to connect to.
    if (!pts.isEmpty()) {
        const QPointF last = pts.last();
        const QPointF d = pos - last;
        const int n = int(std::floor(pointToLen(d) / sSampleSpacing));
        for (int i = 1; i <= n; i++)
            pts.append(last + d * i / (n + 1));
    }
    pts.append(pos);
}

// Leaves forceSplits and fitted alone, so the old cubics stay until the next fit().
void DrawPath::smooth(const int window)
{
    smoothPts.resize(0);
    if (pts.isEmpty())
        return;
    SmoothCurves::movingAverage(pts, smoothPts, true, true, window);
}

void DrawPath::fit(const double maxError, const bool split)
{
    fitted.clear();
    if (smoothPts.count() < 2)
        return;
    // The stretches are walked from low to high index, while splits are stored in the order they
    // were added.
    std::sort(forceSplits.begin(), forceSplits.end());
    const auto append = [this](int, Point2Struct* p) {
        fitted << qCubicSegment2D(QPointF(p[0].x, p[0].y), QPointF(p[1].x, p[1].y),
                                  QPointF(p[2].x, p[2].y), QPointF(p[3].x, p[3].y));
    };
    int first = 0;
    const int lastIndex = smoothPts.count() - 1;
    // Neighbouring stretches share the split point, so their curves meet there. With 101 points
    // and splits at 30 and 60, the stretches are 0-30, 30-60 and 60-100.
    for (const int splitAt : forceSplits) {
        FitCurves::FitCurve(smoothPts, maxError, append, first, splitAt, false, split);
        first = splitAt;
    }
    FitCurves::FitCurve(smoothPts, maxError, append, first, lastIndex, false, split);
}

void DrawPath::addForceSplit(const int index)
{
    // Removing the index first keeps it from being listed twice, which would give fit() a stretch
    // from a point to itself.
    forceSplits.removeOne(index);
    forceSplits.append(index);
}

void DrawPath::removeForceSplit(const int index)
{
    forceSplits.removeOne(index);
}

int DrawPath::nearestSmoothPt(const QPointF& pos, double* const dist) const
{
    int best = -1;
    double bestDist = DBL_MAX;
    for (int i = 0; i < smoothPts.count(); i++) {
        const double d = pointToLen(smoothPts.at(i) - pos);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    if (dist)
        *dist = bestDist;
    return best;
}

int DrawPath::nearestForceSplit(const QPointF& pos, double* const dist) const
{
    int best = -1;
    double bestDist = DBL_MAX;
    for (const int index : forceSplits) {
        // Splits outlive a new smooth(), so an index may lie past the current points.
        if (index < 0 || index >= smoothPts.count())
            continue;
        const double d = pointToLen(smoothPts.at(index) - pos);
        if (d < bestDist) {
            bestDist = d;
            best = index;
        }
    }
    if (dist)
        *dist = bestDist;
    return best;
}

void DrawPath::clear()
{
    forceSplits.clear();
    fitted.clear();
    smoothPts.resize(0);
    pts.resize(0);
}

QPointF operator/(const QPointF& a, const QPointF& b)
{
    return QPointF(a.x() / b.x(), a.y() / b.y());
}

static kPoint toKPoint(const QPointF& p)
{
    return kPoint(float(p.x()), float(p.y()));
}

// Needs at least one segment, as the first one sets the contour's start.
static kPath segmentsPath(const QList<qCubicSegment2D>& segments)
{
    kPath path;
    QPointF contourStart = segments.first().p0();
    QPointF lastEnd = contourStart;
    path.moveTo(toKPoint(contourStart));
    for (int i = 0; i < segments.count(); i++) {
        const auto& seg = segments.at(i);
        // A smaller gap, say 0.05, is bridged: the cubic then starts at the previous end, not at
        // its own p0.
        if (i > 0 && pointToLen(seg.p0() - lastEnd) > sContourGap) {
            if (isZero2Dec(pointToLen(lastEnd - contourStart)))
                path.close();
            contourStart = seg.p0();
            path.moveTo(toKPoint(contourStart));
        }
        path.cubicTo(toKPoint(seg.c1()), toKPoint(seg.c2()), toKPoint(seg.p3()));
        lastEnd = seg.p3();
    }
    if (CubicList(segments).isClosed())
        path.close();
    return path;
}

qsptr<SmartVectorPath> drawPathNew(QList<qCubicSegment2D>& segments)
{
    // Changes the caller's list: an end 5 away from the start is moved onto it. A lone segment is
    // left open.
    if (segments.count() > 1) {
        const QPointF start = segments.first().p0();
        if (pointToLen(segments.last().p3() - start) < sClosingDistance)
            segments.last().setP3(start);
    }
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    if (!segments.isEmpty())
        box->loadSkPath(segmentsPath(segments));
    box->planCenterPivotPosition();
    return box;
}

void moveCtrlUndoably(SmartNodePoint* const node, const bool c0, const QPointF& absPos)
{
    // a control moved outside a transform would not be undone with the stroke
    node->startTransform();
    if (c0)
        node->moveC0ToAbsPos(absPos);
    else
        node->moveC2ToAbsPos(absPos);
    node->finishTransform();
}

// The p0 of a segment is not used; the curve starts wherever the node already is.
SmartNodePoint* drawPathAppend(const QList<qCubicSegment2D>& segments, SmartNodePoint* node)
{
    for (const auto& seg : segments) {
        // a node that begins its path gets the new node before it, so the segment
        // leaves it through c0 and enters the new node through c2
        const bool before = node->hasNextPoint();
        moveCtrlUndoably(node, before, seg.c1());
        const auto added = node->actionAddPointAbsPos(seg.p3());
        // On failure the nodes added so far stay, and the last of them is returned.
        if (!added)
            break;
        node = added;
        moveCtrlUndoably(node, !before, seg.c2());
    }
    return node;
}
