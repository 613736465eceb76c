/*
 * Holds the tools by value, so the references that forMode returns stay valid as long as this
 * object lives.
 */
#ifndef CANVASTOOLS_H
#define CANVASTOOLS_H

#include "addsmartpointtool.h"
#include "canvasmode.h"
#include "createboxtools.h"
#include "drawpathtool.h"
#include "movepathtool.h"
#include "movepointtool.h"
#include "painttool.h"
#include "pickpainttool.h"

// One scene's tools, one for each mode.
class CanvasTools
{
public:
    CanvasTools(Canvas& scene, CanvasGesture& gesture);

    CanvasTool& forMode(CanvasMode mode);

    // Must stay declared before movePath, which is constructed with a reference to it; members are
    // initialised in declaration order.
    MovePointTool movePoint;
    MovePathTool movePath;
    AddSmartPointTool addSmartPoint;
    DrawPathTool drawPath;
    PaintTool paint;
    CircleTool circle;
    RectangleTool rectangle;
    TextTool text;
    NullObjectTool nullObject;
    PickPaintTool pickPaint;
};

#endif // CANVASTOOLS_H
