/*
 * Works out the move, scale and rotation steps of the tools that transform boxes and points. A
 * step takes its amount from mValueInput when a typed value is active, else from the pointer's way
 * since the press, so it is a total and not an increment on the last step. mRotPivot gives the
 * centre for scaling and rotating, and mGesture.startTransform marks the first step. The
 * handleMove methods only pass events on to the tools in mTools.
 */
#include "CanvasTools/canvastools.h"
#include "MovablePoints/pathpivot.h"
#include "canvas.h"
#include "kevent.h"

#include <QLineF>

// how fast a mouse drag scales, per unit of signed distance
static constexpr qreal sScaleSensitivity = 0.003;
// a jump of the angle by more than this crossed the half turn
static constexpr qreal sHalfTurnThreshold = 90;

QPointF Canvas::getMoveByValueForEvent(const kMouseEvent& e)
{
    if (mValueInput.inputEnabled) {
        const qreal v = mValueInput.value;
        if (mValueInput.mode == TransformMode::rotate || mValueInput.axis == 2)
            return QPointF(v, v);
        // The axis not typed for gets the value that changes nothing, 1 for a scale and 0 for a
        // move: a typed 5 on axis 0 gives (5, 1) or (5, 0).
        const qreal w = mValueInput.mode == TransformMode::scale ? 1 : 0;
        return mValueInput.axis == 0 ? QPointF(v, w) : QPointF(w, v);
    }
    const QPointF d = e.pos - e.lastPressPos;
    mValueInput.shownX = d.x();
    mValueInput.shownY = d.y();
    if (mValueInput.axis == 0)
        return QPointF(d.x(), 0);
    if (mValueInput.axis == 1)
        return QPointF(0, d.y());
    return d;
}

// sign(q) * sqrt(|q|) with q = x|x| + y|y|: right or down counts positive
static qreal distSign(const QPointF& d)
{
    // A drag of (3, 4) gives 5, while (3, -4) gives q = 9 - 16 = -7 and a result of about -2.65.
    const qreal q = d.x() * qAbs(d.x()) + d.y() * qAbs(d.y());
    return q < 0 ? -std::sqrt(-q) : std::sqrt(q);
}

void Canvas::scaleSelected(const kMouseEvent& e)
{
    const QPointF o = mRotPivot->getAbsolutePos();
    // A drag of 100 to the right scales by 1.3, and 100 to the left by 0.7.
    const qreal s = mValueInput.inputEnabled
                        ? mValueInput.value
                        : 1 + sScaleSensitivity * distSign(e.pos - e.lastPressPos);
    const int axis = mValueInput.axis;
    const qreal sx = axis == 1 ? 1 : s;
    const qreal sy = axis == 0 ? 1 : s;
    if (mCurrentMode == CanvasMode::boxTransform)
        scaleSelectedBy(sx, sy, o, mGesture.startTransform);
    else
        scaleSelectedPointsBy(sx, sy, o, mGesture.startTransform);
    if (!mValueInput.inputEnabled) {
        mValueInput.shownX = sx;
        mValueInput.shownY = sy;
    }
    mRotPivot->setGuidePos(e.pos);
}

void Canvas::rotateSelected(const kMouseEvent& e)
{
    const QPointF o = mRotPivot->getAbsolutePos();
    qreal a;
    if (mValueInput.inputEnabled) {
        a = mValueInput.value;
    } else {
        // angleTo() gives 0 to 360, folded here to at most 180 either way. Turning on from 170 to
        // 190 reads as -170: the difference of 340 adds two half turns, and 360 - 170 gives 190
        // again.
        qreal d = QLineF(o, e.pos).angleTo(QLineF(o, e.lastPressPos));
        if (d > 180)
            d -= 360;
        // keep counting whole turns instead of jumping back at the half turn
        if (mGesture.lastDRot - d > sHalfTurnThreshold)
            mGesture.rotHalfCycles += 2;
        else if (mGesture.lastDRot - d < -sHalfTurnThreshold)
            mGesture.rotHalfCycles -= 2;
        mGesture.lastDRot = d;
        a = mGesture.rotHalfCycles * 180 + d;
    }
    if (mCurrentMode == CanvasMode::boxTransform)
        rotateSelectedBy(a, o, mGesture.startTransform);
    else
        rotateSelectedPointsBy(a, o, mGesture.startTransform);
    if (!mValueInput.inputEnabled) {
        mValueInput.shownX = a;
        mValueInput.shownY = a;
    }
    mRotPivot->setGuidePos(e.pos);
}

void Canvas::pivotDrag(const kMouseEvent& e)
{
    if (mGesture.startTransform)
        mRotPivot->startTransform();
    mRotPivot->moveByAbs(getMoveByValueForEvent(e));
}

// The steps both move tools take alike: the pivot's own drag, and a running scale
// or rotation, which moves whatever the tool has selected.
bool Canvas::pivotScaleOrRotateStep(const kMouseEvent& e)
{
    if (mRotPivot->isSelected())
        pivotDrag(e);
    else if (mGesture.transformMode == TransformMode::scale)
        scaleSelected(e);
    else if (mGesture.transformMode == TransformMode::rotate)
        rotateSelected(e);
    else
        return false;
    return true;
}

void Canvas::handleMovePathMousePressEvent(const kMouseEvent& e)
{
    mTools->movePath.pressBoxes(e);
}

void Canvas::handleMovePathMouseMove(const kMouseEvent& e)
{
    mTools->movePath.dragBoxes(e);
}

void Canvas::handleMovePathMouseRelease(const kMouseEvent& e)
{
    mTools->movePath.releaseBoxes(e);
}

void Canvas::handleMovePointMousePressEvent(const kMouseEvent& e)
{
    mTools->movePoint.press(e);
}

void Canvas::handleMovePointMouseMove(const kMouseEvent& e)
{
    mTools->movePoint.updateTransformation(e);
}

void Canvas::handleMovePointMouseRelease(const kMouseEvent& e)
{
    mTools->movePoint.release(e);
}
