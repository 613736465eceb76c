#include "Animators/basictransformanimator.h"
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
    mCurrentMode = mode;
    mSelecting = false;
    mStylusDrawing = false;
    clearPointsSelection();
    clearCurrentSmartEndPoint();
    clearLastPressedPoint();
    updatePivot();
    updatePaintBox();
}

void Canvas::setPaintTarget(std::unique_ptr<PaintTarget> target)
{
    mPaintTarget = target ? std::move(target) : std::make_unique<PaintTarget>();
    updatePaintBox();
}

void Canvas::updatePaintBox()
{
    mPaintTarget->setPaintBox(nullptr);
    if (mCurrentMode != CanvasMode::paint)
        return;
    const auto& boxes = getSelectedBoxes();
    for (int i = boxes.count() - 1; i >= 0; i--) {
        if (const auto paintBox = boxes.at(i)->toPaintBox())
            return mPaintTarget->setPaintBox(paintBox);
    }
}

void Canvas::schedulePivotUpdate()
{
    // the pivot stays where a scale or rotation started
    if (mTransformMode == TransformMode::scale || mTransformMode == TransformMode::rotate)
        return;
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

static bool isMoveMode(const CanvasMode mode)
{
    return mode == CanvasMode::boxTransform || mode == CanvasMode::pointTransform;
}

// what the three keyboard transform starts share
static void startKeyboardTransform(ValueInput& input, const TransformMode mode, const qreal shown)
{
    input.clearAndDisableInput();
    input.mode = mode;
    input.shownX = shown;
    input.shownY = shown;
}

bool Canvas::startMovingAction(const kKeyEvent& e)
{
    if (!isMoveMode(mCurrentMode))
        return false;
    startKeyboardTransform(mValueInput, TransformMode::move, 0);
    mTransformMode = TransformMode::move;
    mDoubleClick = false;
    mStartTransform = true;
    e.grabMouse();
    return true;
}

bool Canvas::startScalingAction(const kKeyEvent& e)
{
    if (!isMoveMode(mCurrentMode) || isBoxSelectionEmpty())
        return false;
    if (mCurrentMode == CanvasMode::pointTransform && isPointSelectionEmpty())
        return false;
    startKeyboardTransform(mValueInput, TransformMode::scale, 1);
    mRotPivot->setGuidePos(e.pos);
    mTransformMode = TransformMode::scale;
    mDoubleClick = false;
    mStartTransform = true;
    e.grabMouse();
    return true;
}

bool Canvas::startRotatingAction(const kKeyEvent& e)
{
    if (!isMoveMode(mCurrentMode) || isBoxSelectionEmpty())
        return false;
    if (mCurrentMode == CanvasMode::pointTransform && isPointSelectionEmpty())
        return false;
    startKeyboardTransform(mValueInput, TransformMode::rotate, 0);
    mRotPivot->setGuidePos(e.pos);
    mTransformMode = TransformMode::rotate;
    mRotHalfCycles = 0;
    mLastDRot = 0;
    mDoubleClick = false;
    mStartTransform = true;
    e.grabMouse();
    return true;
}

bool Canvas::handleTransormationInputKeyEvent(const kKeyEvent& e)
{
    if (mValueInput.handleTransormationInputKeyEvent(e.key)) {
        if (mTransformMode == TransformMode::rotate) {
            mValueInput.mode = TransformMode::rotate;
            mValueInput.shownX = 0;
            mValueInput.shownY = 0;
        }
        updateTransformation(e);
        mStartTransform = false;
        return true;
    }
    switch (e.key) {
    case Qt::Key_Escape:
        if (!e.mouseGrabbing)
            return false;
        cancelCurrentTransform();
        e.releaseMouse();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handleLeftMouseRelease(e);
        return true;
    case Qt::Key_X:
        if (e.autorepeat)
            return false;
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
    if (mCurrentMode != CanvasMode::paint || e.key != Qt::Key_N)
        return false;
    if (!mPaintTarget->hasLiveSurface())
        return false;
    newEmptyPaintFrameAction();
    return true;
}

void Canvas::newEmptyPaintFrameAction()
{
    if (mPaintTarget->hasLiveSurface())
        mPaintTarget->newEmptyFrame();
}

bool Canvas::handleModifierChange(const kKeyEvent& e)
{
    if (mCurrentMode != CanvasMode::pointTransform)
        return false;
    switch (e.key) {
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        handleMovePointMouseMove(e);
        return true;
    case Qt::Key_Control:
        return true;
    default:
        return false;
    }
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
}

void Canvas::selectAllPointsAction()
{
    const auto boxes = getSelectedBoxes();
    for (const auto box : boxes)
        box->selectAllCanvasPts([this](MovablePoint* pt) { addPointToSelection(pt); },
                                mCurrentMode);
}

void Canvas::invertSelectionAction()
{
    if (mCurrentMode == CanvasMode::pointTransform) {
        const auto before = mSelectedPoints;
        selectAllPointsAction();
        for (const auto point : before)
            removePointFromSelection(point);
        return;
    }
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
    if (mCurrentMode != CanvasMode::pointTransform)
        clearBoxesSelection();
}

void Canvas::selectOnlyLastPressedBox()
{
    clearBoxesSelection();
    if (mPressedBox)
        addBoxToSelection(mPressedBox);
}

void Canvas::selectOnlyLastPressedPoint()
{
    clearPointsSelection();
    if (mPressedPoint)
        addPointToSelection(mPressedPoint);
}

void Canvas::startSelectionAtPoint(const QPointF& pos)
{
    mSelecting = true;
    mSelectionRect = QRectF(pos, pos);
}

void Canvas::moveSecondSelectionPoint(const QPointF& pos)
{
    mSelectionRect.setBottomRight(pos);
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
    copyAction();
    deleteAction();
}

void Canvas::pasteAction()
{
    const auto clipboard = mDocument ? mDocument->getBoxesClipboard() : nullptr;
    if (!clipboard)
        return;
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
