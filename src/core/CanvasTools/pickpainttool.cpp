/*
 * Copies fill or stroke settings from a clicked path box to the selected path boxes. The press
 * stores the box in the gesture, and the release does the copying, reading the keys held at that
 * moment.
 */
#include "pickpainttool.h"

#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Boxes/pathbox.h"
#include "canvas.h"
#include "canvasgesture.h"
#include "kevent.h"

void PickPaintTool::press(const kMouseEvent& e)
{
    // Searches all descendants, so a path inside a group can be picked without entering the group.
    mGesture.pressedBox = mScene.getBoxAtFromAllDescendents(e.pos);
}

void PickPaintTool::release(const kMouseEvent& e)
{
    const auto pressed = mGesture.pressedBox.data();
    const auto picked = pressed ? pressed->toPathBox() : nullptr;
    // Nothing is copied when the press hit no box or one that is not a path.
    if (!picked)
        return;
    const bool ctrl = e.modifiers & Qt::ControlModifier;
    const bool shift = e.modifiers & Qt::ShiftModifier;
    for (const auto box : mScene.getSelectedBoxes()) {
        const auto target = box->toPathBox();
        if (!target)
            continue;
        // the copy replaces keys, paint type, colour, gradient and more: undo gives back
        // the whole of what it changed, in the pick's one step
        PaintSettingsAnimator* const changed =
            shift ? static_cast<PaintSettingsAnimator*>(target->getStrokeSettings())
                  : target->getFillSettings();
        // The animator recorded for undo must be the one the copy writes to, so Shift selects
        // both. Ctrl adds the animation: Ctrl+Shift copies the animated stroke, no keys the fill
        // at the current frame.
        changed->prp_wholeChangeAction(changed->prp_getName() + " Change", [&]() {
            if (ctrl && shift)
                target->duplicateStrokeSettingsFrom(picked->getStrokeSettings());
            else if (ctrl)
                target->duplicateFillSettingsFrom(picked->getFillSettings());
            else if (shift)
                target->duplicateStrokeSettingsNotAnimatedFrom(picked->getStrokeSettings());
            else
                target->duplicateFillSettingsNotAnimatedFrom(picked->getFillSettings());
        });
    }
}

ToolCursor PickPaintTool::cursor() const
{
    return {":/cursors/cursor_color_picker.png", {2, 20}};
}
