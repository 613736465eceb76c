/*
 * Runs the shared follow computation in the space of the box's parent, so the target's pivot
 * passes through the inverse of the box's inherited transform before it is added.
 */
#include "followobjecteffect.h"

FollowObjectEffect::FollowObjectEffect()
    : FollowObjectEffectBase("follow object", TransformEffectType::followObject)
{
}

void FollowObjectEffect::applyEffect(const qreal relFrame, qreal& pivotX, qreal& pivotY,
                                     qreal& posX, qreal& posY, qreal& rot, qreal& scaleX,
                                     qreal& scaleY, qreal& shearX, qreal& shearY, QMatrix&,
                                     BoundingBox* const box)
{
    applyFollow(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX, shearY, box,
                PivotSpace::boxParent);
}
