#ifndef KEYSGESTURE_H
#define KEYSGESTURE_H

#include "valueinput.h"

#include <QPoint>
#include <QRectF>

// The press under way in the keys view, shared by the view and its current mode.
struct KeysGesture
{
    bool pressed = false;
    // still set at a release, the press was a click; the first drag step clears it
    bool firstMove = false;
    // the left press, in view coordinates
    QPoint pressPos;
    // G, S or Shift+D started the transform: no key was pressed
    bool keyboard = false;
    bool movingKeys = false;
    bool scalingKeys = false;
    bool selecting = false;
    // the rubber band: frames across, and content y (dopesheet) or values (graph) down
    QRectF selectionRect;
    ValueInput valueInput;
};

#endif // KEYSGESTURE_H
