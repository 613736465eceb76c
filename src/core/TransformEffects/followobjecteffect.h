#ifndef FOLLOWOBJECTEFFECT_H
#define FOLLOWOBJECTEFFECT_H

#include "followobjecteffectbase.h"

// Follows the target's motion; places the target's pivot where it is seen from the box's parent.
class FollowObjectEffect : public FollowObjectEffectBase
{
    Q_OBJECT
public:
    FollowObjectEffect();

    void applyEffect(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                     qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                     QMatrix& postTransform, BoundingBox* box) override;
};

#endif // FOLLOWOBJECTEFFECT_H
