#ifndef FOLLOWPATHEFFECT_H
#define FOLLOWPATHEFFECT_H

#include "Graphics/kpath.h"
#include "targettransformeffect.h"

class BoolProperty;
class OutlinePercent;
class PathBox;
class QrealAnimator;

// The point of the outline, mapped by the matrix, at the fraction "complete" of it (of its
// true length when length based), and with rotate on the outline's direction there times
// the influence; rotChange is 0 with rotate off.
void calculateFollowRotPosChange(kPath outline, QMatrix matrix, bool lengthBased, bool rotate,
                                 double influence, double complete, double& rotChange, double& x,
                                 double& y);

// Moves the box along the outline of a path box, its target, and with "rotate" on turns it
// along the outline's direction. A target that is not a path box leaves the box as it is.
class FollowPathEffect : public TargetTransformEffect
{
    Q_OBJECT
public:
    FollowPathEffect();

    void applyEffect(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                     qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                     QMatrix& postTransform, BoundingBox* box) override;

protected:
    void setRotScaleAfterTargetChange(BoundingBox* oldTarget, BoundingBox* newTarget) override;
    bool acceptsTargetKind(BoundingBox* target) const override;
    const Property* followedPart(BoundingBox* target) const override;
    void beforeFollowing(BoundingBox* target) override;

private:
    // the point and turn at the box's relative frame along the target's outline
    void follow(PathBox* target, BoundingBox* box, qreal relFrame, bool rotate, qreal& rotChange,
                qreal& x, qreal& y) const;

    const qsptr<BoolProperty> mRotate;
    const qsptr<BoolProperty> mLengthBased;
    const qsptr<QrealAnimator> mComplete;
    const qsptr<QrealAnimator> mInfluence;
};

#endif // FOLLOWPATHEFFECT_H
