#ifndef BOXESCLIPBOARD_H
#define BOXESCLIPBOARD_H

#include "clipboard.h"

#include <QList>

class BoundingBox;
class ContainerBox;

// Copied boxes, written bottom first as a container's list of contained
// objects, so that each pasted box going to the top keeps the copied order.
class BoxesClipboard : public Clipboard
{
public:
    explicit BoxesClipboard(const QList<BoundingBox*>& boxes);

    // Puts the copies on top of the container and adds only them to its
    // scene's selection; a copy that fails to read is reported and skipped.
    void pasteTo(ContainerBox* container) const;
};

#endif // BOXESCLIPBOARD_H
