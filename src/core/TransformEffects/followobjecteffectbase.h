#ifndef FOLLOWOBJECTEFFECTBASE_H
#define FOLLOWOBJECTEFFECTBASE_H

#include "targettransformeffect.h"

class QPointFAnimator;
class QrealAnimator;

// Takes over the target's pivot, own rotation and own scale, each weighted by an
// influence; the kinds differ in the matrix that places the target's pivot.
class FollowObjectEffectBase : public TargetTransformEffect
{
    Q_OBJECT
protected:
    FollowObjectEffectBase(const QString& name, TransformEffectType type);

    void setRotScaleAfterTargetChange(BoundingBox* oldTarget, BoundingBox* newTarget) override;

    // where the target's pivot, placed by its total transform, is added
    enum class PivotSpace
    {
        boxParent,
        scene
    };
    void applyFollow(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                     qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                     BoundingBox* box, PivotSpace space);

public:
    // matrix maps the target's own coordinates into those of the box's position
    void applyEffectWithTransform(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX,
                                  qreal& posY, qreal& rot, qreal& scaleX, qreal& scaleY,
                                  qreal& shearX, qreal& shearY, BoundingBox* box,
                                  const QMatrix& matrix);

private:
    // the scale factors the effect applies for a target of that own scale
    QPointF weightedScale(const QPointF& targetScale, const QPointF& influence) const;

    const qsptr<QPointFAnimator> mPosInfluence;
    const qsptr<QPointFAnimator> mScaleInfluence;
    const qsptr<QrealAnimator> mRotInfluence;
};

#endif // FOLLOWOBJECTEFFECTBASE_H
