#ifndef CANVASGESTURE_H
#define CANVASGESTURE_H

#include "MovablePoints/normalsegment.h"
#include "valueinput.h"

#include <QPointer>
#include <QRectF>

class BoundingBox;

// What one gesture on a scene shares between the scene's input code and its tools:
// set by a press or by the start of a keyboard transform, read by the drag steps
// and the release.
struct CanvasGesture
{
    TransformMode transformMode = TransformMode::none;
    // still set at a release, the gesture was a click; the first drag step clears it
    bool startTransform = false;
    // a release after a double click does nothing
    bool doubleClick = false;
    bool selecting = false;
    QRectF selectionRect;
    QPointer<BoundingBox> pressedBox;
    // the path segment being bent through the cursor
    NormalSegment currentNormalSegment;
    // a rotation counts whole half turns instead of jumping back at 180 degrees
    qreal lastDRot = 0;
    int rotHalfCycles = 0;
};

#endif // CANVASGESTURE_H
