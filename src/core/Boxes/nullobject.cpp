/*
 * Keeps a null object listed in the scene it belongs to and leaves its geometry to the
 * NullObjectType it owns. A change of scene removes it from the old list before adding it to the
 * new, and either side may be null.
 */
#include "nullobject.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "canvas.h"
#include "nullobjecttype.h"

NullObject::NullObject()
    : BoundingBox("null object", kBoxType::nullObject),
      mColor(SelfRef::sCreate<ColorAnimator>("color")),
      mSize(SelfRef::sCreate<QrealAnimator>(1, 1, 100, 0.1, "size")),
      mType(SelfRef::sCreate<NullObjectType>(mColor.get(), mSize.get()))
{
    ca_addChild(mType);
    ca_addChild(mColor);
    ca_addChild(mSize);
    connect(this, &Property::prp_sceneChanged, this, [this](Canvas* from, Canvas* to) {
        if (from)
            from->removeNullObject(this);
        if (to)
            to->addNullObject(this);
    });
}

// a scene keeps no pointer to a box gone without leaving it
NullObject::~NullObject()
{
    if (const auto scene = getParentScene())
        scene->removeNullObject(this);
}

bool NullObject::relPointInsidePath(const QPointF& relPos) const
{
    return mType->relPointInsidePath(relPos);
}

void NullObject::queTasks()
{
    // The bounds come straight from the shape, as no render supplies them, and are set before the
    // base queues its tasks.
    setRelBoundingRect(mType->relBoundingRect());
    BoundingBox::queTasks();
}

void NullObject::drawNullObject(kCanvas* const canvas, const CanvasMode mode, const float invScale,
                                const bool ctrlPressed)
{
    mType->prp_drawCanvasControls(canvas, mode, invScale, ctrlPressed);
}
