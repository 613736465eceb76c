#ifndef CIRCLERADIUSPOINT_H
#define CIRCLERADIUSPOINT_H

#include "animatedpoint.h"
#include "smartPointers/stdpointer.h"

// The handle of one radius of an ellipse: it sits at the centre plus the
// radius and moves along its own axis only, so the radius keeps one component.
class CircleRadiusPoint : public AnimatedPoint
{
public:
    CircleRadiusPoint(QPointFAnimator* radius, BasicTransformAnimator* transform,
                      AnimatedPoint* center, MovablePointType type, bool blockX);

    QPointF getRelativePos() const override;
    void setRelativePos(const QPointF& relPos) override;

private:
    QPointF centerPos() const;

    const bool mXBlocked;
    // the centre handle belongs to the same ellipse and outlives this one
    const StdPointer<AnimatedPoint> mCenter;
};

#endif // CIRCLERADIUSPOINT_H
