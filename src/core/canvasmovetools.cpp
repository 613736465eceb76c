#include "Animators/SmartPath/smartpathcollection.h"
#include "Boxes/smartvectorpath.h"
#include "MovablePoints/pathpivot.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartctrlpoint.h"
#include "MovablePoints/smartnodepoint.h"
#include "canvas.h"
#include "kevent.h"
#include "modalhooks.h"

#include <QLineF>

// how fast a mouse drag scales, per unit of signed distance
static constexpr qreal sScaleSensitivity = 0.003;
// a jump of the angle by more than this crossed the half turn
static constexpr qreal sHalfTurnThreshold = 90;
// Shift-drag snapping radius in screen pixels
static constexpr qreal sSnapRadius = 10;

static bool shiftHeld(const kMouseEvent& e)
{
    return e.modifiers & Qt::ShiftModifier;
}

QPointF Canvas::getMoveByValueForEvent(const kMouseEvent& e)
{
    if (mValueInput.inputEnabled) {
        const qreal v = mValueInput.value;
        if (mValueInput.mode == TransformMode::rotate || mValueInput.axis == 2)
            return QPointF(v, v);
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
    const qreal q = d.x() * qAbs(d.x()) + d.y() * qAbs(d.y());
    return q < 0 ? -std::sqrt(-q) : std::sqrt(q);
}

void Canvas::scaleSelected(const kMouseEvent& e)
{
    const QPointF o = mRotPivot->getAbsolutePos();
    const qreal s = mValueInput.inputEnabled
                        ? mValueInput.value
                        : 1 + sScaleSensitivity * distSign(e.pos - e.lastPressPos);
    const int axis = mValueInput.axis;
    const qreal sx = axis == 1 ? 1 : s;
    const qreal sy = axis == 0 ? 1 : s;
    if (mCurrentMode == CanvasMode::boxTransform)
        scaleSelectedBy(sx, sy, o, mStartTransform);
    else
        scaleSelectedPointsBy(sx, sy, o, mStartTransform);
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
        qreal d = QLineF(o, e.pos).angleTo(QLineF(o, e.lastPressPos));
        if (d > 180)
            d -= 360;
        // keep counting whole turns instead of jumping back at the half turn
        if (mLastDRot - d > sHalfTurnThreshold)
            mRotHalfCycles += 2;
        else if (mLastDRot - d < -sHalfTurnThreshold)
            mRotHalfCycles -= 2;
        mLastDRot = d;
        a = mRotHalfCycles * 180 + d;
    }
    if (mCurrentMode == CanvasMode::boxTransform)
        rotateSelectedBy(a, o, mStartTransform);
    else
        rotateSelectedPointsBy(a, o, mStartTransform);
    if (!mValueInput.inputEnabled) {
        mValueInput.shownX = a;
        mValueInput.shownY = a;
    }
    mRotPivot->setGuidePos(e.pos);
}

void Canvas::pivotDrag(const kMouseEvent& e)
{
    if (mStartTransform)
        mRotPivot->startTransform();
    mRotPivot->moveByAbs(getMoveByValueForEvent(e));
}

// The steps both move tools take alike: the pivot's own drag, and a running scale
// or rotation, which moves whatever the tool has selected.
bool Canvas::pivotScaleOrRotateStep(const kMouseEvent& e)
{
    if (mRotPivot->isSelected())
        pivotDrag(e);
    else if (mTransformMode == TransformMode::scale)
        scaleSelected(e);
    else if (mTransformMode == TransformMode::rotate)
        rotateSelected(e);
    else
        return false;
    return true;
}

void Canvas::handleMovePathMousePressEvent(const kMouseEvent& e)
{
    mPressedBox = mCurrentContainer->getBoxAt(e.pos);
    if (shiftHeld(e))
        return;
    if (mPressedBox && mPressedBox->isSelected())
        return;
    clearBoxesSelection();
}

void Canvas::handleMovePathMouseMove(const kMouseEvent& e)
{
    if (pivotScaleOrRotateStep(e))
        return;
    if (mPressedBox) {
        addBoxToSelection(mPressedBox);
        mPressedBox = nullptr;
    }
    moveSelectedBoxesByAbs(getMoveByValueForEvent(e), mStartTransform);
}

void Canvas::handleMovePathMouseRelease(const kMouseEvent& e)
{
    if (mRotPivot->isSelected()) {
        if (!mStartTransform)
            mRotPivot->finishTransform();
        mRotPivot->setSelected(false, nullptr);
        return;
    }
    QString name;
    if (mTransformMode == TransformMode::rotate) {
        name = "Rotate Objects";
    } else if (mTransformMode == TransformMode::scale) {
        name = "Scale Objects";
    } else if (mStartTransform) {
        mSelecting = false;
        if (shiftHeld(e) && mPressedBox) {
            if (mPressedBox->isSelected())
                removeBoxFromSelection(mPressedBox);
            else
                addBoxToSelection(mPressedBox);
        } else {
            selectOnlyLastPressedBox();
        }
        return;
    } else if (mSelecting) {
        moveSecondSelectionPoint(e.pos);
        mCurrentContainer->addContainedBoxesToSelection(mSelectionRect.normalized());
        mSelecting = false;
        return;
    } else {
        name = "Move Objects";
    }
    pushUndoRedoName(name);
    finishSelectedBoxesTransform();
}

void Canvas::handleMovePointMousePressEvent(const kMouseEvent& e)
{
    if (mHoveredNormalSegment.isValid()) {
        if (e.modifiers & Qt::ControlModifier) {
            clearPointsSelection();
            setPressedPoint(mHoveredNormalSegment.divideAtAbsPos(e.pos));
        } else {
            mCurrentNormalSegment = mHoveredNormalSegment;
            mCurrentNormalSegmentT =
                mCurrentNormalSegment.getAsAbsSegment().tValueForPointClosestTo(e.pos);
            clearPointsSelection();
            clearCurrentSmartEndPoint();
            clearLastPressedPoint();
        }
        clearHovered();
        return;
    }
    const auto pressed = mPressedPoint.get();
    if (!pressed || pressed->isSelected())
        return;
    if (!shiftHeld(e) && pressed->selectionEnabled())
        clearPointsSelection();
    // a control point joins only for the drag and leaves at the release
    if (!pressed->selectionEnabled())
        addPointToSelection(pressed);
}

void Canvas::handleMovePointMouseMove(const kMouseEvent& e)
{
    if (pivotScaleOrRotateStep(e))
        return;
    if (mCurrentNormalSegment.isValid()) {
        if (mStartTransform)
            mCurrentNormalSegment.startPassThroughTransform();
        mCurrentNormalSegment.makePassThroughAbs(e.pos, mCurrentNormalSegmentT);
        return;
    }
    const auto pressed = mPressedPoint.get();
    if (!pressed) {
        moveSelectedPointsByAbs(getMoveByValueForEvent(e), mStartTransform);
        return;
    }
    addPointToSelection(pressed);
    // the keys held now: a modifier changed mid-drag re-runs this step with a key event
    const Qt::KeyboardModifiers mods = ModalHooks::sKeyboardModifiers();
    if (pressed->isSmartNodePoint()) {
        const auto node = static_cast<SmartNodePoint*>(pressed);
        const bool ctrl = mods & Qt::ControlModifier;
        const bool shift = mods & Qt::ShiftModifier;
        if (ctrl && node->isDissolved())
            return slideDissolvedNode(e, node);
        if (shift && !ctrl && node->isNormal())
            return snapNodeMove(e, node, mods);
    }
    if (pressed->selectionEnabled()) {
        moveSelectedPointsByAbs(getMoveByValueForEvent(e), mStartTransform);
        return;
    }
    if (mStartTransform)
        pressed->startTransform();
    pressed->moveByAbs(getMoveByValueForEvent(e));
}

void Canvas::slideDissolvedNode(const kMouseEvent& e, SmartNodePoint* const node)
{
    const int idBefore = node->getNodeId();
    const auto handler = node->getHandler();
    const int i = node->moveToClosestSegment(e.pos);
    SmartNodePoint* const moved =
        handler && i >= 0 && i < handler->count() ? handler->getPointWithId(i) : nullptr;
    if (i != idBefore) {
        removePointFromSelection(node);
        if (moved)
            addPointToSelection(moved);
    }
    setPressedPoint(moved);
}

// Snaps the node onto the nearest node of another sub-path of the selected paths,
// or moves it alone when there is none near.
void Canvas::snapNodeMove(const kMouseEvent& e, SmartNodePoint* const node,
                          const Qt::KeyboardModifiers mods)
{
    // the whole selection starts, whether this step snaps or not: the drag is undone
    // as one, and a later step without Shift moves every selected point from where it was
    if (mStartTransform)
        startSelectedPointsTransform();
    qreal radius = sSnapRadius / e.scale;
    SmartNodePoint* best = nullptr;
    const auto ownPath = node->getTargetAnimator();
    for (const auto box : getSelectedBoxes()) {
        const auto path = box->toSmartVectorPath();
        if (!path)
            continue;
        const auto collection = path->getPathAnimator();
        for (int i = 0; i < collection->ca_getNumberOfChildren(); i++) {
            const auto sub = collection->childAt(i);
            if (sub.get() == ownPath)
                continue;
            const auto handler = sub->getPathPointsHandler();
            const auto found = handler ? handler->getClosestNode(e.pos, radius) : nullptr;
            if (!found)
                continue;
            radius = QLineF(found->getAbsolutePos(), e.pos).length();
            best = found;
        }
    }
    if (!best) {
        node->moveByAbs(getMoveByValueForEvent(e));
        return;
    }
    const bool swap = mods & Qt::AltModifier;
    const auto a = swap ? best->getC2Pt() : best->getC0Pt();
    const auto b = swap ? best->getC0Pt() : best->getC2Pt();
    const QPointF aPos = a->getAbsolutePos();
    const QPointF bPos = b->getAbsolutePos();
    node->setCtrlsMode(best->getNode()->getCtrlsMode());
    node->setC0Enabled(a->enabled());
    node->setC2Enabled(b->enabled());
    node->setAbsolutePos(best->getAbsolutePos());
    // placed through the control points: moving through the node would enable them again
    node->getC0Pt()->setAbsolutePos(aPos);
    node->getC2Pt()->setAbsolutePos(bPos);
}

void Canvas::handleMovePointMouseRelease(const kMouseEvent& e)
{
    if (mRotPivot->isSelected()) {
        mRotPivot->setSelected(false, nullptr);
        return;
    }
    if (mTransformMode == TransformMode::scale || mTransformMode == TransformMode::rotate) {
        finishSelectedPointsTransform();
        mTransformMode = TransformMode::none;
        return;
    }
    if (mSelecting) {
        mSelecting = false;
        if (!shiftHeld(e))
            clearPointsSelection();
        moveSecondSelectionPoint(e.pos);
        selectAndAddContainedPointsToSelection(mSelectionRect.normalized());
        return;
    }
    if (mStartTransform)
        return movePointClick(e);
    finishSelectedPointsTransform();
    const auto pressed = mPressedPoint.get();
    if (pressed && !pressed->selectionEnabled())
        removePointFromSelection(pressed);
}

void Canvas::movePointClick(const kMouseEvent& e)
{
    const bool shift = shiftHeld(e);
    if (const auto pressed = mPressedPoint.get()) {
        if (pressed->isCtrlPoint())
            removePointFromSelection(pressed);
        else if (!shift)
            selectOnlyLastPressedPoint();
        else if (pressed->isSelected())
            removePointFromSelection(pressed);
        else
            addPointToSelection(pressed);
        return;
    }
    mPressedBox = mCurrentContainer->getBoxAt(e.pos);
    if (!mPressedBox || mPressedBox->toContainerBox()) {
        const auto deepest = getBoxAtFromAllDescendents(e.pos);
        if (!deepest) {
            mPressedBox = nullptr;
            if (!shift)
                clearPointsSelectionOrDeselect();
            return;
        }
        clearPointsSelection();
        clearCurrentSmartEndPoint();
        clearLastPressedPoint();
        setCurrentBoxesGroup(deepest->getParentGroup());
        addBoxToSelection(deepest);
        mPressedBox = deepest;
        return;
    }
    if (shift) {
        if (mPressedBox->isSelected())
            removeBoxFromSelection(mPressedBox);
        else
            addBoxToSelection(mPressedBox);
        return;
    }
    clearPointsSelection();
    clearCurrentSmartEndPoint();
    clearLastPressedPoint();
    selectOnlyLastPressedBox();
}
