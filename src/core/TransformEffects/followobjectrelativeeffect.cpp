/*
 * Runs the shared follow computation in scene space: with influence 1, a target pivot at scene
 * position (100, 50) adds exactly that to the box's position, with no inverse of the inherited
 * transform applied.
 */
#include "followobjectrelativeeffect.h"

FollowObjectRelativeEffect::FollowObjectRelativeEffect()
    : FollowObjectEffectBase("follow object relative", TransformEffectType::followObjectRelative)
{
}

void FollowObjectRelativeEffect::applyEffect(const qreal relFrame, qreal& pivotX, qreal& pivotY,
                                             qreal& posX, qreal& posY, qreal& rot, qreal& scaleX,
                                             qreal& scaleY, qreal& shearX, qreal& shearY, QMatrix&,
                                             BoundingBox* const box)
{
    applyFollow(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX, shearY, box,
                PivotSpace::scene);
}
