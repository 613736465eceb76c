#ifndef PARENTEFFECT_H
#define PARENTEFFECT_H

#include "followobjecteffectbase.h"

// Follows the target's motion; hangs the box from its target: the target's own transform acts after
// the box's.
class ParentEffect : public FollowObjectEffectBase
{
    Q_OBJECT
public:
    ParentEffect();

    void applyEffect(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                     qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                     QMatrix& postTransform, BoundingBox* box) override;
};

#endif // PARENTEFFECT_H
