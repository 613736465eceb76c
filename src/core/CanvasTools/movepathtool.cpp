/*
 * Selects, moves, scales and rotates boxes, and passes a gesture that begins on a point to the
 * point tool. The press records the box under the cursor and may clear the selection, the drag
 * adds that box and moves the selection, and the release tells a click from a rubber band or a
 * finished move by the flags in mGesture. Drag and release choose between points and boxes by the
 * scene's pressed point.
 */
#include "movepathtool.h"

#include "Boxes/smartvectorpath.h"
#include "MovablePoints/pathpivot.h"
#include "canvas.h"
#include "canvasgesture.h"
#include "document.h"
#include "kevent.h"
#include "movepointtool.h"

static bool shiftHeld(const kMouseEvent& e)
{
    return e.modifiers & Qt::ShiftModifier;
}

MovePathTool::MovePathTool(Canvas& scene, CanvasGesture& gesture, MovePointTool& points)
    : TransformTool(scene, gesture), mPoints(points)
{
}

void MovePathTool::press(const kMouseEvent& e)
{
    if (mScene.getHoveredPoint())
        mPoints.press(e);
    else
        pressBoxes(e);
}

bool MovePathTool::startsRubberBand() const
{
    // A rubber band needs a press on empty ground, with neither a box nor a point under it.
    return !mGesture.pressedBox && !mScene.getPressedPoint();
}

void MovePathTool::updateTransformation(const kMouseEvent& e)
{
    if (mScene.getPressedPoint())
        mPoints.updateTransformation(e);
    else
        dragBoxes(e);
}

void MovePathTool::release(const kMouseEvent& e)
{
    if (mScene.getPressedPoint()) {
        mPoints.release(e);
        mScene.clearPointsSelection();
    } else {
        releaseBoxes(e);
    }
}

void MovePathTool::doubleClickBox(BoundingBox* const box, const kMouseEvent& e)
{
    if (box->getBoxType() == kBoxType::text)
        return TransformTool::doubleClickBox(box, e);
    // Boxes that are neither text nor a smart vector path ignore the double click.
    if (!box->toSmartVectorPath())
        return;
    if (const auto document = mScene.getDocument())
        document->setCanvasMode(CanvasMode::pointTransform);
    else
        mScene.setCanvasMode(CanvasMode::pointTransform);
}

void MovePathTool::cancel()
{
    const auto pivot = mScene.getRotPivot();
    if (pivot->isSelected())
        pivot->cancelTransform();
    else
        mScene.cancelSelectedBoxesTransform();
}

void MovePathTool::pressBoxes(const kMouseEvent& e)
{
    // The pressed box is recorded but not yet selected, since a drag and a click treat it
    // differently. Pressing a box that is already selected keeps the selection, so that several
    // boxes can be dragged together.
    auto& pressed = mGesture.pressedBox;
    pressed = mScene.getCurrentGroup()->getBoxAt(e.pos);
    if (shiftHeld(e))
        return;
    if (pressed && pressed->isSelected())
        return;
    mScene.clearBoxesSelection();
}

void MovePathTool::dragBoxes(const kMouseEvent& e)
{
    // A running scale or rotation about the pivot takes the step before any move.
    if (mScene.pivotScaleOrRotateStep(e))
        return;
    auto& pressed = mGesture.pressedBox;
    // The first step selects the pressed box before the move, so that it moves along; resetting
    // the pointer makes this happen once per gesture.
    if (pressed) {
        mScene.addBoxToSelection(pressed);
        pressed = nullptr;
    }
    mScene.moveSelectedBoxesByAbs(mScene.getMoveByValueForEvent(e), mGesture.startTransform);
}

void MovePathTool::releaseBoxes(const kMouseEvent& e)
{
    if (pivotScaleOrRotateRelease())
        return;
    auto& pressed = mGesture.pressedBox;
    // No drag step ran, so this is a click: with Shift it toggles the pressed box, otherwise it
    // leaves the selection choice to the scene.
    if (mGesture.startTransform) {
        mGesture.selecting = false;
        if (shiftHeld(e) && pressed) {
            if (pressed->isSelected())
                mScene.removeBoxFromSelection(pressed);
            else
                mScene.addBoxToSelection(pressed);
        } else {
            mScene.selectOnlyLastPressedBox();
        }
        return;
    }
    if (mGesture.selecting) {
        mScene.moveSecondSelectionPoint(e.pos);
        // A rubber band drawn up or left has a negative size: from (100, 100) to (40, 60) it is
        // -60 by -40, and normalized makes it 60 by 40 from (40, 60).
        mScene.getCurrentGroup()->addContainedBoxesToSelection(mGesture.selectionRect.normalized());
        mGesture.selecting = false;
        return;
    }
    finishBoxesTransform("Move Objects");
}

void MovePathTool::finishScaleOrRotate()
{
    // Any mode other than rotate is recorded as a scale.
    const bool rotate = mGesture.transformMode == TransformMode::rotate;
    finishBoxesTransform(rotate ? "Rotate Objects" : "Scale Objects");
}

void MovePathTool::finishBoxesTransform(const QString& name)
{
    mScene.pushUndoRedoName(name);
    mScene.finishSelectedBoxesTransform();
}

void MovePathTool::selectAll(const bool select)
{
    if (select)
        mScene.selectAllBoxesAction();
    else
        mScene.deselectAllBoxesAction();
}
