/*
 * Carries the gestures common to moving boxes and moving points, leaving to subclasses what is
 * finished and what is selected. A keyboard transform sets the mode and the start flag here, drag
 * feeds the steps to updateTransformation, and pivotScaleOrRotateRelease closes it.
 */
#include "transformtool.h"

#include "Boxes/textbox.h"
#include "MovablePoints/pathpivot.h"
#include "canvas.h"
#include "canvasgesture.h"
#include "kevent.h"

bool TransformTool::drag(const kMouseEvent& e)
{
    updateTransformation(e);
    return true;
}

void TransformTool::doubleClickBox(BoundingBox* const box, const kMouseEvent& e)
{
    if (const auto text = dynamic_cast<TextBox*>(box)) {
        // The mouse grab is given up before the editor opens, so the canvas does not hold the
        // mouse while text is edited.
        e.releaseMouse();
        text->openTextEditor(e.widget);
    }
}

bool TransformTool::canScaleOrRotate() const
{
    return !mScene.isBoxSelectionEmpty();
}

bool TransformTool::startKeyboardTransform(const TransformMode mode, const kKeyEvent& e)
{
    const bool turns = mode == TransformMode::scale || mode == TransformMode::rotate;
    if (turns && !canScaleOrRotate())
        return false;
    auto& input = mScene.getValueInput();
    input.clearAndDisableInput();
    input.mode = mode;
    // The shown values start at what changes nothing: a factor of 1 for scaling, 0 for a move or
    // rotation.
    input.shownX = input.shownY = mode == TransformMode::scale ? 1 : 0;
    // the pivot draws its guide to where the cursor started
    if (turns)
        mScene.getRotPivot()->setGuidePos(e.pos);
    mGesture.transformMode = mode;
    // Cleared so that turns counted in an earlier rotation do not add to this one.
    mGesture.rotHalfCycles = 0;
    mGesture.lastDRot = 0;
    mGesture.doubleClick = false;
    mGesture.startTransform = true;
    e.grabMouse();
    return true;
}

// Returns false for a plain move, which the caller must finish itself. A pivot that was pressed
// but not dragged is only deselected.
bool TransformTool::pivotScaleOrRotateRelease()
{
    const auto pivot = mScene.getRotPivot();
    if (pivot->isSelected()) {
        if (!mGesture.startTransform)
            pivot->finishTransform();
        pivot->setSelected(false, nullptr);
        return true;
    }
    const auto mode = mGesture.transformMode;
    if (mode != TransformMode::scale && mode != TransformMode::rotate)
        return false;
    finishScaleOrRotate();
    return true;
}

void TransformTool::drawOverlay(kCanvas* const canvas, const float invScale, const float widget,
                                const bool mouseGrabbing)
{
    const auto pivot = mScene.getRotPivot();
    const auto mode = mScene.getCurrentCanvasMode();
    const auto transform = mGesture.transformMode;
    if (transform == TransformMode::scale || transform == TransformMode::rotate)
        pivot->drawTransforming(canvas, mode, invScale, widget * 0.25f * invScale);
    else if (!mouseGrabbing || pivot->isSelected())
        pivot->drawSk(canvas, mode, invScale, false, false);
}

bool TransformTool::keyPress(const kKeyEvent& e)
{
    if (e.key != Qt::Key_A || e.mouseGrabbing)
        return false;
    selectAll(!(e.modifiers & Qt::AltModifier));
    return true;
}
