/*
 * Turns presses, drags and releases into edits of path points and segments. press decides what the
 * gesture acts on: a hovered segment first, then a pressed point, else a rubber band or a click.
 * updateTransformation runs for each drag step, and release tells a click from a finished drag by
 * mGesture.startTransform, which is still set when no step has moved anything. The pressed point
 * lives in the scene and the segment in the gesture, so press must run before the other two.
 */
#include "movepointtool.h"

#include "Animators/SmartPath/smartpathcollection.h"
#include "Boxes/smartvectorpath.h"
#include "MovablePoints/pathpivot.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartctrlpoint.h"
#include "MovablePoints/smartnodepoint.h"
#include "canvas.h"
#include "canvasgesture.h"
#include "kevent.h"
#include "modalhooks.h"

#include <QLineF>

// Shift-drag snapping radius in screen pixels
static constexpr qreal sSnapRadius = 10;

static bool shiftHeld(const kMouseEvent& e)
{
    return e.modifiers & Qt::ShiftModifier;
}

void MovePointTool::press(const kMouseEvent& e)
{
    // A hovered segment wins over a point. With Ctrl it is split at the cursor and the new point
    // becomes the pressed one, so the same drag moves it. Without Ctrl the segment is kept for
    // bending, and mSegmentT fixes the spot on it that will follow the cursor.
    const NormalSegment hovered = mScene.getHoveredNormalSegment();
    if (hovered.isValid()) {
        if (e.modifiers & Qt::ControlModifier) {
            mScene.clearPointsSelection();
            NormalSegment divided = hovered;
            mScene.setPressedPoint(divided.divideAtAbsPos(e.pos));
        } else {
            mGesture.currentNormalSegment = hovered;
            mSegmentT = hovered.getAsAbsSegment().tValueForPointClosestTo(e.pos);
            mScene.clearPointsSelection();
            mScene.clearCurrentSmartEndPoint();
            mScene.clearLastPressedPoint();
        }
        mScene.clearHovered();
        return;
    }
    // A point that is already selected leaves the selection as it is, so that pressing one of
    // several selected points can drag them all.
    const auto pressed = mScene.getPressedPoint();
    if (!pressed || pressed->isSelected())
        return;
    if (!shiftHeld(e) && pressed->selectionEnabled())
        mScene.clearPointsSelection();
    // a control point joins only for the drag and leaves at the release
    if (!pressed->selectionEnabled())
        mScene.addPointToSelection(pressed);
}

bool MovePointTool::startsRubberBand() const
{
    // With nothing pressed the drag draws a selection rectangle. A bent segment has no pressed
    // point either, so it has to be ruled out separately.
    return !mScene.getPressedPoint() && !mGesture.currentNormalSegment.isValid();
}

void MovePointTool::updateTransformation(const kMouseEvent& e)
{
    // The pivot and a running scale or rotation come first; when they take the step, no point is
    // moved by it.
    if (mScene.pivotScaleOrRotateStep(e))
        return;
    auto& segment = mGesture.currentNormalSegment;
    if (segment.isValid()) {
        if (mGesture.startTransform)
            segment.startPassThroughTransform();
        segment.makePassThroughAbs(e.pos, mSegmentT);
        return;
    }
    const auto pressed = mScene.getPressedPoint();
    if (!pressed) {
        // Without a pressed point or segment the step moves the selected points, as in a move
        // started from the keyboard.
        mScene.moveSelectedPointsByAbs(mScene.getMoveByValueForEvent(e), mGesture.startTransform);
        return;
    }
    // press leaves a selectable point unselected; it joins here, once it is really dragged.
    // Selecting it at the press would make a Shift click find it selected and remove it again.
    mScene.addPointToSelection(pressed);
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
        mScene.moveSelectedPointsByAbs(mScene.getMoveByValueForEvent(e), mGesture.startTransform);
        return;
    }
    // A control point moves alone. The other selected points stay where they are, and it starts
    // its own transform.
    if (mGesture.startTransform)
        pressed->startTransform();
    pressed->moveByAbs(mScene.getMoveByValueForEvent(e));
}

// Slides a dissolved node along its path. moveToClosestSegment returns the id the node has
// afterwards, and when that differs, the selection and the press pass to the point with that id:
// going from 3 to 5 deselects the old node and selects and presses point 5. With no handler, or an
// id outside 0 to count - 1, nothing is pressed afterwards.
void MovePointTool::slideDissolvedNode(const kMouseEvent& e, SmartNodePoint* const node)
{
    const int idBefore = node->getNodeId();
    const auto handler = node->getHandler();
    const int i = node->moveToClosestSegment(e.pos);
    SmartNodePoint* const moved =
        handler && i >= 0 && i < handler->count() ? handler->getPointWithId(i) : nullptr;
    if (i != idBefore) {
        mScene.removePointFromSelection(node);
        if (moved)
            mScene.addPointToSelection(moved);
    }
    mScene.setPressedPoint(moved);
}

// Snaps the node onto the nearest node of another sub-path of the selected paths,
// or moves it alone when there is none near.
void MovePointTool::snapNodeMove(const kMouseEvent& e, SmartNodePoint* const node,
                                 const Qt::KeyboardModifiers mods)
{
    // the whole selection starts, whether this step snaps or not: the drag is undone
    // as one, and a later step without Shift moves every selected point from where it was
    if (mGesture.startTransform)
        mScene.startSelectedPointsTransform();
    // The radius is turned from screen pixels into canvas units: at a scale of 2, 10 pixels are 5
    // units. It is measured from the cursor, not from the dragged node.
    qreal radius = sSnapRadius / e.scale;
    SmartNodePoint* best = nullptr;
    const auto ownPath = node->getTargetAnimator();
    for (const auto box : mScene.getSelectedBoxes()) {
        const auto path = box->toSmartVectorPath();
        if (!path)
            continue;
        const auto collection = path->getPathAnimator();
        for (int i = 0; i < collection->ca_getNumberOfChildren(); i++) {
            const auto sub = collection->childAt(i);
            // The node's own sub-path is skipped, or the node would find itself or a neighbour as
            // the nearest.
            if (sub.get() == ownPath)
                continue;
            const auto handler = sub->getPathPointsHandler();
            const auto found = handler ? handler->getClosestNode(e.pos, radius) : nullptr;
            if (!found)
                continue;
            // The radius shrinks to the distance of the best match, so the next sub-path must
            // offer a closer node to replace it. After a hit at 3 units, the search goes on with 3
            // instead of 5.
            radius = QLineF(found->getAbsolutePos(), e.pos).length();
            best = found;
        }
    }
    if (!best) {
        node->moveByAbs(mScene.getMoveByValueForEvent(e));
        return;
    }
    // Alt swaps the two control points, so the node takes on the target's shape as seen from the
    // opposite path direction.
    const bool swap = mods & Qt::AltModifier;
    const auto a = swap ? best->getC2Pt() : best->getC0Pt();
    const auto b = swap ? best->getC0Pt() : best->getC2Pt();
    // Both positions are read before the node is changed and written back last, so that nothing
    // done to the node in between decides where its control points end up.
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

// The order of the cases matters: the pivot, scale or rotation, then the rubber band, then a
// click, and only then the end of a point drag. Without Shift the rubber band replaces the point
// selection, with Shift it adds to it.
void MovePointTool::release(const kMouseEvent& e)
{
    if (pivotScaleOrRotateRelease())
        return;
    if (mGesture.selecting) {
        mGesture.selecting = false;
        if (!shiftHeld(e))
            mScene.clearPointsSelection();
        mScene.moveSecondSelectionPoint(e.pos);
        mScene.selectAndAddContainedPointsToSelection(mGesture.selectionRect.normalized());
        return;
    }
    if (mGesture.startTransform)
        return click(e);
    mScene.finishSelectedPointsTransform();
    const auto pressed = mScene.getPressedPoint();
    if (pressed && !pressed->selectionEnabled())
        mScene.removePointFromSelection(pressed);
}

bool MovePointTool::canScaleOrRotate() const
{
    // Needs selected points on top of the base class's selected boxes, as only points are turned
    // here.
    return TransformTool::canScaleOrRotate() && !mScene.isPointSelectionEmpty();
}

void MovePointTool::finishScaleOrRotate()
{
    mScene.finishSelectedPointsTransform();
    mGesture.transformMode = TransformMode::none;
}

// Handles a press that became no drag. A pressed point is dealt with first: a control point just
// leaves the selection, and a node becomes the only selected point or, with Shift, is toggled.
// Otherwise the click goes to the box under the cursor.
void MovePointTool::click(const kMouseEvent& e)
{
    const bool shift = shiftHeld(e);
    if (const auto pressed = mScene.getPressedPoint()) {
        if (pressed->isCtrlPoint())
            mScene.removePointFromSelection(pressed);
        else if (!shift)
            mScene.selectOnlyLastPressedPoint();
        else if (pressed->isSelected())
            mScene.removePointFromSelection(pressed);
        else
            mScene.addPointToSelection(pressed);
        return;
    }
    auto& pressedBox = mGesture.pressedBox;
    pressedBox = mScene.getCurrentGroup()->getBoxAt(e.pos);
    // An empty spot or a container in the current group leads to a search through all descendants.
    // A hit makes its parent the current group and selects it, so one click on a path nested in a
    // group goes straight into that group; Shift has no effect there.
    if (!pressedBox || pressedBox->toContainerBox()) {
        const auto deepest = mScene.getBoxAtFromAllDescendents(e.pos);
        if (!deepest) {
            pressedBox = nullptr;
            if (!shift)
                mScene.clearPointsSelectionOrDeselect();
            return;
        }
        mScene.clearPointsSelection();
        mScene.clearCurrentSmartEndPoint();
        mScene.clearLastPressedPoint();
        mScene.setCurrentBoxesGroup(deepest->getParentGroup());
        mScene.addBoxToSelection(deepest);
        pressedBox = deepest;
        return;
    }
    if (shift) {
        if (pressedBox->isSelected())
            mScene.removeBoxFromSelection(pressedBox);
        else
            mScene.addBoxToSelection(pressedBox);
        return;
    }
    mScene.clearPointsSelection();
    mScene.clearCurrentSmartEndPoint();
    mScene.clearLastPressedPoint();
    mScene.selectOnlyLastPressedBox();
}

void MovePointTool::doubleClickPoint(MovablePoint* const point)
{
    if (!point->isSmartNodePoint())
        return;
    const auto handler = static_cast<SmartNodePoint*>(point)->getHandler();
    if (!handler)
        return;
    // The points are added to whatever is selected already; nothing is cleared first.
    handler->addAllPointsToSelection([this](MovablePoint* pt) { mScene.addPointToSelection(pt); },
                                     mScene.getCurrentCanvasMode());
}

bool MovePointTool::modifierChange(const kKeyEvent& e)
{
    switch (e.key) {
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        updateTransformation(e);
        return true;
    // Ctrl is taken without a new step, so sliding a dissolved node begins or ends with the next
    // step, when updateTransformation reads the keys again.
    case Qt::Key_Control:
        return true;
    default:
        return false;
    }
}

void MovePointTool::cancel()
{
    // press clears the point selection when it takes a segment, so only one of the two transforms
    // can be running.
    auto& segment = mGesture.currentNormalSegment;
    if (segment.isValid())
        segment.cancelPassThroughTransform();
    else
        mScene.cancelSelectedPointsTransform();
}

void MovePointTool::selectAll(const bool select)
{
    if (select)
        mScene.selectAllPointsAction();
    else
        mScene.clearPointsSelection();
}

ToolCursor MovePointTool::cursor() const
{
    return {":/cursors/cursor-node.xpm", {0, 0}};
}
