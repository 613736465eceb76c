#ifndef CANVASBASE_H
#define CANVASBASE_H

#include "Boxes/containerbox.h"
#include "smartPointers/stdpointer.h"

#include <QPointer>

class MovablePoint;

// The root group of a scene with the selections of its boxes and points.
class CanvasBase : public ContainerBox
{
protected:
    explicit CanvasBase(const QString& name) : ContainerBox(name, kBoxType::canvas) {}

    QList<MovablePoint*> mSelectedPoints;
    StdPointer<MovablePoint> mPressedPoint;
    // topmost first; each box knows it is here (setSelectionOwner) and reports itself
    QList<BoundingBox*> mSelectedBoxes;
    QPointer<BoundingBox> mLastSelectedBox;
    // while above 0 the box selection's signals wait for the outermost change to end
    int mBoxSelectionBatch = 0;
    bool mBoxSelectionChanged = false;
};

#endif // CANVASBASE_H
