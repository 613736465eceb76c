/*
 * Gives the hooks their neutral defaults: those returning bool answer false, so the scene goes on
 * as if the tool had no use for the input, and the others have empty bodies or return an empty
 * cursor.
 */
#include "canvastool.h"

bool CanvasTool::pointerPress(const kMouseEvent&)
{
    return false;
}

bool CanvasTool::pointerDrag(const kMouseEvent&)
{
    return false;
}

bool CanvasTool::pointerRelease(const kMouseEvent&)
{
    return false;
}

void CanvasTool::tabletEvent(const QTabletEvent*, const QPointF&) {}

void CanvasTool::press(const kMouseEvent&) {}

bool CanvasTool::startsRubberBand() const
{
    return false;
}

bool CanvasTool::drag(const kMouseEvent&)
{
    return false;
}

// The default drag does not call this; a tool that wants both overrides drag and calls this from
// it, as AddSmartPointTool does.
void CanvasTool::updateTransformation(const kMouseEvent&) {}

void CanvasTool::release(const kMouseEvent&) {}

bool CanvasTool::rightRelease(const kMouseEvent&)
{
    return false;
}

void CanvasTool::doubleClickPoint(MovablePoint*) {}

void CanvasTool::doubleClickBox(BoundingBox*, const kMouseEvent&) {}

bool CanvasTool::keyPress(const kKeyEvent&)
{
    return false;
}

bool CanvasTool::modifierChange(const kKeyEvent&)
{
    return false;
}

bool CanvasTool::startKeyboardTransform(TransformMode, const kKeyEvent&)
{
    return false;
}

void CanvasTool::cancel() {}

ToolCursor CanvasTool::cursor() const
{
    return {};
}

void CanvasTool::drawOverlay(kCanvas*, float, float, bool) {}

void CanvasTool::reset() {}
