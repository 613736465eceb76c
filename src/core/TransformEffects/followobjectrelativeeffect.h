#ifndef FOLLOWOBJECTRELATIVEEFFECT_H
#define FOLLOWOBJECTRELATIVEEFFECT_H

#include "followobjecteffectbase.h"

// Follows the target's motion; adds the target's scene pivot inside the box's parent, whatever that
// parent's transform.
class FollowObjectRelativeEffect : public FollowObjectEffectBase
{
    Q_OBJECT
public:
    FollowObjectRelativeEffect();

    void applyEffect(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                     qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                     QMatrix& postTransform, BoundingBox* box) override;
};

#endif // FOLLOWOBJECTRELATIVEEFFECT_H
