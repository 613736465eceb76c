#ifndef TRACKEFFECT_H
#define TRACKEFFECT_H

#include "targettransformeffect.h"

class QrealAnimator;

// The direction in degrees from one point to another, y pointing down: 0 to the right,
// 90 below, -90 above, 180 (never -180) to the left, 0 for the same point.
double calculateTrackAngle(const QPointF& from, const QPointF& to);

// Turns the box towards its target's pivot, by the direction in the scene weighted by
// "influence".
class TrackEffect : public TargetTransformEffect
{
    Q_OBJECT
public:
    TrackEffect();

    void applyEffect(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                     qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                     QMatrix& postTransform, BoundingBox* box) override;

protected:
    void setRotScaleAfterTargetChange(BoundingBox* oldTarget, BoundingBox* newTarget) override;

private:
    const qsptr<QrealAnimator> mInfluence;
};

#endif // TRACKEFFECT_H
