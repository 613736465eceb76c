/*
 * Hands over the target's own transform, taken at the target's matching frame, as the post
 * transform, replacing what earlier effects left there; the position, rotation, scale and shear
 * values stay as they are.
 */
#include "parenteffect.h"

#include "Boxes/boundingbox.h"

ParentEffect::ParentEffect() : FollowObjectEffectBase("parent", TransformEffectType::parent) {}

void ParentEffect::applyEffect(const qreal relFrame, qreal&, qreal&, qreal&, qreal&, qreal&, qreal&,
                               qreal&, qreal&, qreal&, QMatrix& postTransform,
                               BoundingBox* const box)
{
    const auto target = activeTarget(box);
    if (!target)
        return;
    // the target's own values and effects, without its parents
    postTransform = target->getRelativeTransformAtFrame(targetRelFrame(target, relFrame));
}
