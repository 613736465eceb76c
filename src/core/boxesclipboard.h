#ifndef BOXESCLIPBOARD_H
#define BOXESCLIPBOARD_H

#include "clipboard.h"

#include <QList>

class BoundingBox;

// Copied boxes, written bottom first as a container's list of contained
// objects, so that each pasted box going to the top keeps the copied order.
class BoxesClipboard : public Clipboard
{
public:
    explicit BoxesClipboard(const QList<BoundingBox*>& boxes);
};

#endif // BOXESCLIPBOARD_H
