#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/basictransformanimator.h"
#include "Boxes/smartvectorpath.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "MovablePoints/smartnodepoint.h"
#include "canvas.h"
#include "document.h"
#include "drawpath.h"
#include "kevent.h"
#include "skia/skiahelpers.h"

#include <algorithm>
#include <cfloat>

// a click this close (scene units) to a split or the stroke edits the splits
static constexpr double sSplitPickRadius = 10;
// an error no stretch reaches, so that each stretch fits one cubic
static constexpr double sManualFitError = DBL_MAX / 5;

bool Canvas::isEditingDrawPathSplits() const
{
    return mDocument && mDocument->drawPathManual && mManualDrawPathState == 1;
}

void Canvas::drawPathPress(const kMouseEvent& e)
{
    if (isEditingDrawPathSplits()) {
        double d;
        const int split = mDrawPath->nearestForceSplit(e.pos, &d);
        if (d < sSplitPickRadius) {
            mDrawPath->removeForceSplit(split);
        } else {
            double d2;
            const int nearest = mDrawPath->nearestSmoothPt(e.pos, &d2);
            if (d2 < sSplitPickRadius)
                mDrawPath->addForceSplit(nearest);
        }
        mDrawPath->fit(sManualFitError, false);
        return;
    }
    drawPathClear();
    const auto first = getPointAtAbsPos(e.pos, CanvasMode::drawPath, 1 / e.scale);
    mDrawPathFirst =
        first && first->isSmartNodePoint() ? static_cast<SmartNodePoint*>(first) : nullptr;
    mDrawPath->lineTo(e.pos);
}

void Canvas::drawPathMove(const kMouseEvent& e)
{
    if (!isEditingDrawPathSplits())
        mDrawPath->lineTo(e.pos);
    mDrawPath->smooth(mDocument ? mDocument->drawPathSmooth : 25);
    updateHoveredPoint(e);
}

void Canvas::drawPathClear()
{
    mManualDrawPathState = 0;
    mDrawPathFirst.clear();
    mDrawPath->clear();
}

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

static QList<qCubicSegment2D> mapped(const QList<qCubicSegment2D>& segments, const QMatrix& matrix)
{
    QList<qCubicSegment2D> result;
    result.reserve(segments.count());
    for (const auto& seg : segments)
        result << qCubicSegment2D(matrix.map(seg.p0()), matrix.map(seg.c1()), matrix.map(seg.c2()),
                                  matrix.map(seg.p3()));
    return result;
}

SmartNodePoint* Canvas::drawPathNodeAt(const QPointF& pos, const double invScale)
{
    const auto point = getPointAtAbsPos(pos, mCurrentMode, invScale);
    return point && point->isSmartNodePoint() ? static_cast<SmartNodePoint*>(point) : nullptr;
}

void Canvas::drawPathFinish(const double invScale)
{
    const bool manual = mDocument && mDocument->drawPathManual;
    mDrawPath->smooth(mDocument ? mDocument->drawPathSmooth : 25);
    mDrawPath->fit(manual ? sManualFitError : (mDocument ? mDocument->drawPathMaxError : 50),
                   !manual);
    auto& fitted = mDrawPath->fitted;
    if (!fitted.isEmpty())
        commitDrawPath(fitted, invScale);
    drawPathClear();
}

void Canvas::commitDrawPath(QList<qCubicSegment2D>& fitted, const double invScale)
{
    SmartNodePoint* const s = drawPathNodeAt(fitted.first().p0(), invScale);
    SmartNodePoint* const e = drawPathNodeAt(fitted.last().p3(), invScale);
    const bool sEnd = s && s->isEndPoint();
    const bool eEnd = e && e->isEndPoint();
    if (s && s == e) {
        if (sEnd)
            drawPathAppend(fitted, s);
        else
            drawPathNewBox(fitted);
    } else if (s && e && s->getTargetAnimator() == e->getTargetAnimator()) {
        const QMatrix toRel = s->getTransform()->getTotalTransform().inverted();
        s->getTargetAnimator()->actionReplaceSegments(s->getNodeId(), e->getNodeId(),
                                                      mapped(fitted, toRel));
    } else if (sEnd && eEnd) {
        drawPathJoin(fitted, s, e);
    } else if (sEnd && !e) {
        drawPathAppend(fitted, s);
    } else if (!s && eEnd) {
        drawPathAppend(reversed(fitted), e);
    } else {
        drawPathNewBox(fitted);
    }
}

void Canvas::drawPathNewBox(QList<qCubicSegment2D>& fitted)
{
    auto segments = mapped(fitted, mCurrentContainer->getTotalTransform().inverted());
    const auto box = drawPathNew(segments);
    mCurrentContainer->addContained(box);
    clearBoxesSelection();
    addBoxToSelection(box.get());
}

void Canvas::drawPathJoin(const QList<qCubicSegment2D>& fitted, SmartNodePoint* const s,
                          SmartNodePoint* const e)
{
    SmartNodePoint* from = s;
    SmartNodePoint* to = e;
    QList<qCubicSegment2D> segments = fitted;
    if (!e->hasNextPoint()) {
        from = e;
        to = s;
        segments = reversed(fitted);
    }
    const qCubicSegment2D last = segments.takeLast();
    SmartNodePoint* const n = drawPathAppend(segments, from);
    // each end shapes the closing segment with its free control: c0 where it begins
    // its path, c2 where it ends it (the connection may reverse a path, controls and all)
    moveCtrlUndoably(n, n->hasNextPoint(), last.c1());
    moveCtrlUndoably(to, to->hasNextPoint(), last.c2());
    n->actionConnectToNormalPoint(to);
}

void Canvas::drawDrawPathOverlay(kCanvas* const canvas, const float invScale,
                                 const float widgetSize) const
{
    const float nodeSize = widgetSize * 0.15f * invScale;
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(QColor(0, 125, 255));
    for (const auto& pt : mDrawPath->smoothPts)
        canvas->drawCircle(float(pt.x()), float(pt.y()), nodeSize * 0.25f, paint);
    if (isEditingDrawPathSplits()) {
        paint.setColor(QColor(255, 0, 0));
        const auto& smoothPts = mDrawPath->smoothPts;
        for (const int split : mDrawPath->forceSplits) {
            if (split < 0 || split >= smoothPts.count())
                continue;
            const QPointF& pt = smoothPts.at(split);
            canvas->drawCircle(float(pt.x()), float(pt.y()), nodeSize, paint);
        }
        for (const auto& seg : mDrawPath->fitted) {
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
    if (mHoveredPoint && mHoveredPoint->isSmartNodePoint())
        highlight(mHoveredPoint);
    if (const auto first = mDrawPathFirst.get())
        highlight(first);
}
