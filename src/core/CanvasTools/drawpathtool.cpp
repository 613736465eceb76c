/*
 * Turns a freehand stroke into cubic segments and puts them into the scene. Press and drag collect
 * points in mDrawPath, finish smooths and fits them, and commit decides from the nodes under the
 * two ends whether to append, replace, join or create a path. In manual mode the release just sets
 * mManualState to 1; further presses then edit the forced splits until Return or Enter calls
 * finish. A right release drops the stroke at any stage, and clear brings the tool back to its
 * drawing state.
 */
#include "drawpathtool.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/basictransformanimator.h"
#include "Boxes/smartvectorpath.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "MovablePoints/smartnodepoint.h"
#include "canvas.h"
#include "document.h"
#include "kevent.h"
#include "skia/skiahelpers.h"

#include <cfloat>

// a click this close (scene units) to a split or the stroke edits the splits
static constexpr double sSplitPickRadius = 10;
// an error no stretch reaches, so that each stretch fits one cubic
static constexpr double sManualFitError = DBL_MAX / 5;

// Without a document the tool works in automatic mode.
static bool manualMode(const Document* const document)
{
    return document && document->drawPathManual;
}

bool DrawPathTool::isEditingSplits() const
{
    return manualMode(mScene.getDocument()) && mManualState == 1;
}

int DrawPathTool::smoothWindow() const
{
    const auto document = mScene.getDocument();
    return document ? document->drawPathSmooth : 25;
}

void DrawPathTool::press(const kMouseEvent& e)
{
    if (isEditingSplits()) {
        // An existing split has precedence over the stroke: a click 6 units from a split removes
        // it even when a smoothed point lies 2 units away. Just when no split is within 10 units
        // is the nearest smoothed point made one.
        double d;
        const int split = mDrawPath.nearestForceSplit(e.pos, &d);
        if (d < sSplitPickRadius) {
            mDrawPath.removeForceSplit(split);
        } else {
            double d2;
            const int nearest = mDrawPath.nearestSmoothPt(e.pos, &d2);
            if (d2 < sSplitPickRadius)
                mDrawPath.addForceSplit(nearest);
        }
        // The fit runs again after each such click, so that the cubics on screen match the splits.
        mDrawPath.fit(sManualFitError, false);
        return;
    }
    // Any earlier stroke goes first, which also puts mManualState back to 0.
    clear();
    const auto first = mScene.getPointAtAbsPos(e.pos, CanvasMode::drawPath, 1 / e.scale);
    // Kept for the highlight in drawStroke; commit looks up the nodes at both ends itself.
    mFirst = first && first->isSmartNodePoint() ? static_cast<SmartNodePoint*>(first) : nullptr;
    mDrawPath.lineTo(e.pos);
}

bool DrawPathTool::drag(const kMouseEvent& e)
{
    // While splits are edited, a drag must not add points to the finished stroke.
    if (!isEditingSplits())
        mDrawPath.lineTo(e.pos);
    mDrawPath.smooth(smoothWindow());
    mScene.updateHoveredPoint(e);
    return true;
}

void DrawPathTool::release(const kMouseEvent& e)
{
    // The release after a split edit also lands here and leaves the state at 1.
    if (manualMode(mScene.getDocument()))
        mManualState = 1;
    else
        finish(1 / e.scale);
}

bool DrawPathTool::rightRelease(const kMouseEvent&)
{
    clear();
    return true;
}

void DrawPathTool::clear()
{
    mManualState = 0;
    mFirst.clear();
    mDrawPath.clear();
}

// Both the order of the segments and each segment's direction are turned, so the chain stays
// connected: A to B, B to C becomes C to B, B to A.
static QList<qCubicSegment2D> reversed(const QList<qCubicSegment2D>& segments)
{
    QList<qCubicSegment2D> result;
    result.reserve(segments.count());
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        result << *it;
        result.last().reverse();
    }
    return result;
}

// QMatrix is affine, so mapping the four control points maps the whole cubic exactly.
static QList<qCubicSegment2D> mapped(const QList<qCubicSegment2D>& segments, const QMatrix& matrix)
{
    QList<qCubicSegment2D> result;
    result.reserve(segments.count());
    for (const auto& seg : segments)
        result << qCubicSegment2D(matrix.map(seg.p0()), matrix.map(seg.c1()), matrix.map(seg.c2()),
                                  matrix.map(seg.p3()));
    return result;
}

SmartNodePoint* DrawPathTool::nodeAt(const QPointF& pos, const double invScale) const
{
    const auto point = mScene.getPointAtAbsPos(pos, mScene.getCurrentCanvasMode(), invScale);
    return point && point->isSmartNodePoint() ? static_cast<SmartNodePoint*>(point) : nullptr;
}

void DrawPathTool::finish(const double invScale)
{
    const auto document = mScene.getDocument();
    const bool manual = manualMode(document);
    mDrawPath.smooth(smoothWindow());
    mDrawPath.fit(manual ? sManualFitError : (document ? document->drawPathMaxError : 50), !manual);
    // This refers to the list inside mDrawPath, so clear must not run until commit is done with
    // it.
    auto& fitted = mDrawPath.fitted;
    if (!fitted.isEmpty())
        commit(fitted, invScale);
    clear();
}

// The branches depend on their order. Two nodes of one path are handled before the join, so a
// stroke between both ends of the same path replaces the stretch between them. What matches no
// branch becomes a new path, for example a stroke from an end node to a middle node of another
// path.
void DrawPathTool::commit(QList<qCubicSegment2D>& fitted, const double invScale)
{
    SmartNodePoint* const s = nodeAt(fitted.first().p0(), invScale);
    SmartNodePoint* const e = nodeAt(fitted.last().p3(), invScale);
    const bool sEnd = s && s->isEndPoint();
    const bool eEnd = e && e->isEndPoint();
    // A stroke that returns to its starting node extends the path if that is an end node, and
    // otherwise becomes a path of its own.
    if (s && s == e) {
        if (sEnd)
            drawPathAppend(fitted, s);
        else
            newBox(fitted);
    } else if (s && e && s->getTargetAnimator() == e->getTargetAnimator()) {
        // The fitted points are in scene coordinates, while the path's animator works in the
        // path's own.
        const QMatrix toRel = s->getTransform()->getTotalTransform().inverted();
        s->getTargetAnimator()->actionReplaceSegments(s->getNodeId(), e->getNodeId(),
                                                      mapped(fitted, toRel));
    } else if (sEnd && eEnd) {
        join(fitted, s, e);
    } else if (sEnd && !e) {
        drawPathAppend(fitted, s);
    } else if (!s && eEnd) {
        // Appending begins at the end node, so a stroke that arrives there is turned round first.
        drawPathAppend(reversed(fitted), e);
    } else {
        newBox(fitted);
    }
}

void DrawPathTool::newBox(QList<qCubicSegment2D>& fitted)
{
    const auto group = mScene.getCurrentGroup();
    // The new box becomes a child of the group, so its points are converted to the group's
    // coordinates.
    auto segments = mapped(fitted, group->getTotalTransform().inverted());
    const auto box = drawPathNew(segments);
    group->addContained(box);
    mScene.clearBoxesSelection();
    mScene.addBoxToSelection(box.get());
}

void DrawPathTool::join(const QList<qCubicSegment2D>& fitted, SmartNodePoint* const s,
                        SmartNodePoint* const e)
{
    SmartNodePoint* from = s;
    SmartNodePoint* to = e;
    QList<qCubicSegment2D> segments = fitted;
    // If e is the last node of its path, the stroke is laid from e towards s instead, with its
    // segments reversed to match.
    if (!e->hasNextPoint()) {
        from = e;
        to = s;
        segments = reversed(fitted);
    }
    // The last cubic is held back because connecting the two ends creates that segment. Of three
    // fitted cubics, two are appended and the third only lends its controls.
    const qCubicSegment2D last = segments.takeLast();
    SmartNodePoint* const n = drawPathAppend(segments, from);
    // each end shapes the closing segment with its free control: c0 where it begins
    // its path, c2 where it ends it (the connection may reverse a path, controls and all)
    moveCtrlUndoably(n, n->hasNextPoint(), last.c1());
    moveCtrlUndoably(to, to->hasNextPoint(), last.c2());
    n->actionConnectToNormalPoint(to);
}

void DrawPathTool::drawOverlay(kCanvas* const canvas, const float invScale, const float widget,
                               bool)
{
    drawStroke(canvas, invScale, widget);
}

void DrawPathTool::drawStroke(kCanvas* const canvas, const float invScale,
                              const float widgetSize) const
{
    // Multiplying by invScale keeps the dots the same size on screen at any zoom: a widget size of
    // 20 at invScale 0.5 gives 20 * 0.15 * 0.5 = 1.5 scene units.
    const float nodeSize = widgetSize * 0.15f * invScale;
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(QColor(0, 125, 255));
    for (const auto& pt : mDrawPath.smoothPts)
        canvas->drawCircle(float(pt.x()), float(pt.y()), nodeSize * 0.25f, paint);
    if (isEditingSplits()) {
        paint.setColor(QColor(255, 0, 0));
        const auto& smoothPts = mDrawPath.smoothPts;
        for (const int split : mDrawPath.forceSplits) {
            // Splits are indices into smoothPts, and one outside the list is skipped rather than
            // read.
            if (split < 0 || split >= smoothPts.count())
                continue;
            const QPointF& pt = smoothPts.at(split);
            canvas->drawCircle(float(pt.x()), float(pt.y()), nodeSize, paint);
        }
        // The cubics are drawn just in this state, since in automatic mode finish fits, commits
        // and clears in one go.
        for (const auto& seg : mDrawPath.fitted) {
            kPath path;
            path.moveTo(float(seg.p0().x()), float(seg.p0().y()));
            path.cubicTo(float(seg.c1().x()), float(seg.c1().y()), float(seg.c2().x()),
                         float(seg.c2().y()), float(seg.p3().x()), float(seg.p3().y()));
            SkiaHelpers::drawOutlineOverlay(canvas, path, invScale, Qt::white);
            canvas->drawCircle(float(seg.p0().x()), float(seg.p0().y()), nodeSize, paint);
        }
    }
    paint.setColor(QColor(0, 75, 155));
    const auto highlight = [&](const MovablePoint* pt) {
        const QPointF pos = pt->getAbsolutePos();
        canvas->drawCircle(float(pos.x()), float(pos.y()), float(pt->getRadius()) * invScale * 0.5f,
                           paint);
    };
    const auto hovered = mScene.getHoveredPoint();
    if (hovered && hovered->isSmartNodePoint())
        highlight(hovered);
    if (const auto first = mFirst.get())
        highlight(first);
}

bool DrawPathTool::keyPress(const kKeyEvent& e)
{
    // Both keys count as used in automatic mode too, though they finish a stroke in manual mode
    // alone.
    if (e.key != Qt::Key_Return && e.key != Qt::Key_Enter)
        return false;
    const Document* const document = mScene.getDocument();
    if (document && document->drawPathManual)
        finish(1 / e.scale);
    return true;
}

ToolCursor DrawPathTool::cursor() const
{
    return {":/cursors/cursor-pencil.xpm", {4, 4}};
}
