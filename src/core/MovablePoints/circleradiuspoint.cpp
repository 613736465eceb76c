/*
 * Maps between a handle on the canvas and an animator that holds only the offset from the centre:
 * reading adds the centre, writing subtracts it. Moving the centre therefore carries the handle
 * along without touching the radius.
 */
#include "circleradiuspoint.h"

#include "Animators/qpointfanimator.h"

CircleRadiusPoint::CircleRadiusPoint(QPointFAnimator* radius, BasicTransformAnimator* transform,
                                     AnimatedPoint* center, const MovablePointType type,
                                     const bool blockX)
    : AnimatedPoint(radius, transform, type), mXBlocked(blockX), mCenter(center)
{
}

QPointF CircleRadiusPoint::centerPos() const
{
    const auto center = mCenter.get();
    Q_ASSERT(center);
    return center ? center->getRelativePos() : QPointF();
}

QPointF CircleRadiusPoint::getRelativePos() const
{
    return centerPos() + getAnimator()->getBaseValue();
}

void CircleRadiusPoint::setRelativePos(const QPointF& relPos)
{
    const QPointF c = centerPos();
    // With the centre at (10, 20) and x free, a drag to (35, 24) stores (25, 0), and the handle
    // reads back as (35, 20).
    if (mXBlocked)
        getAnimator()->setBaseValue(QPointF(0, relPos.y() - c.y()));
    else
        getAnimator()->setBaseValue(QPointF(relPos.x() - c.x(), 0));
}
