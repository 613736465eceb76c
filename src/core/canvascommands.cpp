/*
 * Carries out a scene's commands: mode changes, keyboard transforms, selection edits, clipboard
 * actions and parenting. Tool-specific work goes to currentTool() or mTools, while typed values
 * collect in mValueInput and the running gesture's state sits in mGesture. Several commands choose
 * between points and boxes by mCurrentMode. The pivot is either recomputed at once by updatePivot
 * or flagged and recomputed later by updatePivotIfNeeded.
 */
#include "Animators/basictransformanimator.h"
#include "CanvasTools/canvastools.h"
#include "MovablePoints/pathpivot.h"
#include "MovablePoints/smartnodepoint.h"
#include "boxesclipboard.h"
#include "canvas.h"
#include "document.h"
#include "kevent.h"
#include "painttarget.h"

#include <QKeyEvent>

void Canvas::setCanvasMode(const CanvasMode mode)
{
    // only the old tool knows how to cancel its transform, and the views that hold the
    // mouse hear of the change after this
    if (isTransformRunning())
        cancelCurrentTransform();
    currentTool().reset();
    mCurrentMode = mode;
    mGesture.selecting = false;
    clearPointsSelection();
    clearCurrentSmartEndPoint();
    clearLastPressedPoint();
    // Has to follow the assignment of mCurrentMode, which decides whether the pivot comes from the
    // points or the boxes; in other modes it stays where it was.
    updatePivot();
    updatePaintBox();
}

PaintTarget& Canvas::getPaintTarget() const
{
    return mTools->paint.target();
}

void Canvas::setPaintTarget(std::unique_ptr<PaintTarget> target)
{
    mTools->paint.setTarget(std::move(target));
    updatePaintBox();
}

void Canvas::updatePaintBox()
{
    mTools->paint.updatePaintBox();
}

// Only raises a flag, so several changes in a row cost one recomputation at the next
// updatePivotIfNeeded.
void Canvas::schedulePivotUpdate()
{
    // the pivot stays where a scale or rotation started
    const auto transform = mGesture.transformMode;
    if (transform == TransformMode::scale || transform == TransformMode::rotate)
        return;
    // A selected pivot is itself being edited, and recomputing it would overwrite its position.
    if (mRotPivot && mRotPivot->isSelected())
        return;
    mPivotUpdateNeeded = true;
}

void Canvas::updatePivotIfNeeded()
{
    if (!mPivotUpdateNeeded)
        return;
    mPivotUpdateNeeded = false;
    updatePivot();
}

void Canvas::updatePivot()
{
    if (mCurrentMode == CanvasMode::pointTransform)
        mRotPivot->setAbsolutePos(getSelectedPointsAbsPivotPos());
    else if (mCurrentMode == CanvasMode::boxTransform)
        mRotPivot->setAbsolutePos(getSelectedBoxesAbsPivotPos());
}

bool Canvas::startMovingAction(const kKeyEvent& e)
{
    return currentTool().startKeyboardTransform(TransformMode::move, e);
}

bool Canvas::startScalingAction(const kKeyEvent& e)
{
    return currentTool().startKeyboardTransform(TransformMode::scale, e);
}

bool Canvas::startRotatingAction(const kKeyEvent& e)
{
    return currentTool().startKeyboardTransform(TransformMode::rotate, e);
}

bool Canvas::handleTransormationInputKeyEvent(const kKeyEvent& e)
{
    // Value input gets the key first, so a key it accepts never reaches the switch below.
    if (mValueInput.handleTransormationInputKeyEvent(e.key)) {
        if (mGesture.transformMode == TransformMode::rotate) {
            mValueInput.mode = TransformMode::rotate;
            mValueInput.shownX = 0;
            mValueInput.shownY = 0;
        }
        updateTransformation(e);
        // Cleared after the update, so the update for the first typed key still sees the transform
        // as just starting.
        mGesture.startTransform = false;
        return true;
    }
    switch (e.key) {
    case Qt::Key_Escape:
        // Without a mouse grab the key is reported as unhandled and nothing is cancelled.
        if (!e.mouseGrabbing)
            return false;
        cancelCurrentTransform();
        e.releaseMouse();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter finishes the transform by the same path as releasing the left button.
        handleLeftMouseRelease(e);
        return true;
    case Qt::Key_X:
        // A held key would otherwise flip the axis back and forth with each repeat.
        if (e.autorepeat)
            return false;
        // Pressing the same axis key twice returns to 2, while the other key switches directly: X,
        // Y, Y from 2 gives 0, 1, 2.
        mValueInput.axis = mValueInput.axis == 0 ? 2 : 0;
        updateTransformation(e);
        return true;
    case Qt::Key_Y:
        if (e.autorepeat)
            return false;
        mValueInput.axis = mValueInput.axis == 1 ? 2 : 1;
        updateTransformation(e);
        return true;
    default:
        return false;
    }
}

bool Canvas::handlePaintModeKeyPress(const kKeyEvent& e)
{
    return currentTool().keyPress(e);
}

void Canvas::newEmptyPaintFrameAction()
{
    mTools->paint.newEmptyFrame();
}

bool Canvas::handleModifierChange(const kKeyEvent& e)
{
    return currentTool().modifierChange(e);
}

void Canvas::selectAllAction()
{
    if (mCurrentMode == CanvasMode::pointTransform)
        selectAllPointsAction();
    else
        selectAllBoxesFromBoxesGroup();
}

void Canvas::selectAllBoxesAction()
{
    mCurrentContainer->selectAllBoxesFromBoxesGroup();
}

void Canvas::deselectAllBoxesAction()
{
    mCurrentContainer->deselectAllBoxesFromBoxesGroup();
    clearSoundsSelection();
}

void Canvas::selectAllPointsAction()
{
    // Points are gathered only from selected boxes, each box passing its own to the callback.
    const auto boxes = getSelectedBoxes();
    for (const auto box : boxes)
        box->selectAllCanvasPts([this](MovablePoint* pt) { addPointToSelection(pt); },
                                mCurrentMode);
}

void Canvas::invertSelectionAction()
{
    if (mCurrentMode == CanvasMode::pointTransform) {
        // The copy is taken before selecting all, which changes mSelectedPoints. With A and B
        // selected out of A to D, all four get selected, then A and B are removed, leaving C and
        // D.
        const auto before = mSelectedPoints;
        selectAllPointsAction();
        for (const auto point : before)
            removePointFromSelection(point);
        return;
    }
    // QPointer entries turn null if a box is destroyed during the change, hence the check in the
    // loop.
    const QList<QPointer<BoundingBox>> before(getSelectedBoxes().begin(), getSelectedBoxes().end());
    changeBoxSelection([&]() {
        selectAllBoxesFromBoxesGroup();
        for (const auto& box : before) {
            if (box)
                removeBoxFromSelection(box);
        }
    });
}

void Canvas::clearSelectionAction()
{
    clearPointsSelection();
    // In point mode the boxes stay selected, because selectAllPointsAction finds its points
    // through them.
    if (mCurrentMode != CanvasMode::pointTransform)
        clearBoxesSelection();
}

void Canvas::selectOnlyLastPressedBox()
{
    clearBoxesSelection();
    if (const auto pressed = mGesture.pressedBox.data())
        addBoxToSelection(pressed);
}

void Canvas::selectOnlyLastPressedPoint()
{
    clearPointsSelection();
    if (mPressedPoint)
        addPointToSelection(mPressedPoint);
}

void Canvas::startSelectionAtPoint(const QPointF& pos)
{
    mGesture.selecting = true;
    mGesture.selectionRect = QRectF(pos, pos);
}

void Canvas::moveSecondSelectionPoint(const QPointF& pos)
{
    // The top left stays at the press point, so dragging up or left gives a negative size: from
    // (50, 50) to (20, 80) the width is -30 and the height 30.
    mGesture.selectionRect.setBottomRight(pos);
}

void Canvas::deleteAction()
{
    if (mCurrentMode == CanvasMode::pointTransform)
        removeSelectedPointsAndClearList();
    else if (mCurrentMode == CanvasMode::boxTransform)
        removeSelectedBoxesAndClearList();
}

void Canvas::copyAction()
{
    if (isBoxSelectionEmpty() || !mDocument)
        return;
    mDocument->replaceClipboard(std::make_shared<BoxesClipboard>(getSelectedBoxes()));
}

void Canvas::cutAction()
{
    if (isBoxSelectionEmpty())
        return;
    // Copying comes first because it reads the selection that deleting removes.
    copyAction();
    deleteAction();
}

void Canvas::pasteAction()
{
    const auto clipboard = mDocument ? mDocument->getBoxesClipboard() : nullptr;
    if (!clipboard)
        return;
    // Reached only with a clipboard to paste, so a paste without one leaves the selection alone.
    clearBoxesSelection();
    clipboard->pasteTo(mCurrentContainer);
}

void Canvas::duplicateAction()
{
    copyAction();
    pasteAction();
}

void Canvas::clearParentForSelected()
{
    for (const auto box : getSelectedBoxes())
        box->clearParent();
}

// True when target's transform takes part in what the transform depends on:
// through its parent transforms, or those of the group ancestors of its box.
static bool transformDependsOn(const BoundingBox* box, const BasicTransformAnimator* target)
{
    // The outer loop climbs the groups and the inner one follows each group's parent transforms.
    // If box L lies in group G and G's transform is parented to B, the walk reaches B through G,
    // so B counts as a dependency of L. The box's own transform counts too.
    for (; box; box = box->getParentGroup()) {
        for (auto t = box->getTransformAnimator(); t; t = t->getParentTransformAnimator()) {
            if (t == target)
                return true;
        }
    }
    return false;
}

void Canvas::setParentToLastSelected()
{
    const auto& boxes = getSelectedBoxes();
    // One box serves as the parent, so at least one more is needed as a child.
    if (boxes.count() < 2)
        return;
    const auto last = mLastSelectedBox.data();
    if (!last)
        return;
    const auto parent = last->getTransformAnimator();
    for (const auto box : boxes) {
        if (box == last)
            continue;
        // parenting a box to what already follows it would make a cycle
        if (transformDependsOn(last, box->getTransformAnimator()))
            continue;
        box->setParentTransform(parent);
    }
}

// This and the two actions below differ only in the undo name and the mode handed to
// setPointCtrlsMode.
void Canvas::makePointCtrlsSymmetric()
{
    pushUndoRedoName("Make Nodes Symmetric");
    setPointCtrlsMode(CtrlsMode::symmetric);
}

void Canvas::makePointCtrlsSmooth()
{
    pushUndoRedoName("Make Nodes Smooth");
    setPointCtrlsMode(CtrlsMode::smooth);
}

void Canvas::makePointCtrlsCorner()
{
    pushUndoRedoName("Make Nodes Corner");
    setPointCtrlsMode(CtrlsMode::corner);
}
