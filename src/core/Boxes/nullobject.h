#ifndef NULLOBJECT_H
#define NULLOBJECT_H

#include "boundingbox.h"

class ColorAnimator;
class NullObjectType;
class QrealAnimator;

// A box with a transform and properties but no image: it never renders, and the
// scene draws it on the canvas as its shape, by which it is also hit.
class NullObject : public BoundingBox
{
public:
    NullObject();
    ~NullObject() override;

    bool relPointInsidePath(const QPointF& relPos) const override;
    bool shouldScheduleUpdate() override { return false; }
    void queTasks() override;

    void drawNullObject(kCanvas* canvas, CanvasMode mode, float invScale, bool ctrlPressed);

    NullObjectType* getType() const { return mType.get(); }
    ColorAnimator* getColor() const { return mColor.get(); }
    QrealAnimator* getSize() const { return mSize.get(); }

private:
    const qsptr<ColorAnimator> mColor;
    const qsptr<QrealAnimator> mSize;
    const qsptr<NullObjectType> mType;
};

#endif // NULLOBJECT_H
