/*
 * Forwards the scene's path drawing calls to the drawPath tool in mTools, which keeps the path and
 * its state; nothing is stored or checked here, so mTools must exist before a call.
 */
#include "CanvasTools/canvastools.h"
#include "canvas.h"

void Canvas::drawPathFinish(const double invScale)
{
    mTools->drawPath.finish(invScale);
}

void Canvas::drawPathClear()
{
    mTools->drawPath.clear();
}

const DrawPath& Canvas::getDrawPath() const
{
    return mTools->drawPath.drawPath();
}

SmartNodePoint* Canvas::getDrawPathFirst() const
{
    return mTools->drawPath.firstPoint();
}

int Canvas::getManualDrawPathState() const
{
    return mTools->drawPath.manualState();
}

void Canvas::drawDrawPathOverlay(kCanvas* const canvas, const float invScale,
                                 const float widgetSize) const
{
    mTools->drawPath.drawStroke(canvas, invScale, widgetSize);
}
