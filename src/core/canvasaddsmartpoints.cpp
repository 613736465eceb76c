/*
 * Forwards smart point mouse events and the current end point to the addSmartPoint tool in mTools;
 * the end point is read and set there, and these methods store nothing themselves.
 */
#include "CanvasTools/canvastools.h"
#include "canvas.h"

SmartNodePoint* Canvas::getCurrentSmartEndPoint() const
{
    return mTools->addSmartPoint.currentEndPoint();
}

void Canvas::setCurrentSmartEndPoint(SmartNodePoint* const point)
{
    mTools->addSmartPoint.setCurrentEndPoint(point);
}

void Canvas::handleAddSmartPointMousePress(const kMouseEvent& e)
{
    mTools->addSmartPoint.press(e);
}

void Canvas::handleAddSmartPointMouseMove(const kMouseEvent& e)
{
    mTools->addSmartPoint.updateTransformation(e);
}

void Canvas::handleAddSmartPointMouseRelease(const kMouseEvent& e)
{
    mTools->addSmartPoint.release(e);
}
