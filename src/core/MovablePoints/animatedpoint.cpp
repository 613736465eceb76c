/*
 * Forwards a handle's position and the stages of a drag to a point animator, so the handle keeps
 * no current position of its own.
 */
#include "animatedpoint.h"

#include "Animators/qpointfanimator.h"

AnimatedPoint::AnimatedPoint(QPointFAnimator* animator, const MovablePointType type)
    : MovablePoint(type), mAnimator(animator)
{
}

AnimatedPoint::AnimatedPoint(QPointFAnimator* animator, BasicTransformAnimator* transform,
                             const MovablePointType type)
    : MovablePoint(transform, type), mAnimator(animator)
{
}

QPointF AnimatedPoint::getRelativePos() const
{
    return mAnimator->getBaseValue();
}

void AnimatedPoint::setRelativePos(const QPointF& relPos)
{
    mAnimator->setBaseValue(relPos);
}

void AnimatedPoint::startTransform()
{
    mAnimator->prp_startTransform();
    // The base class saves the position that later moves are measured from; without it moveByRel
    // would start from an old one.
    MovablePoint::startTransform();
}

void AnimatedPoint::finishTransform()
{
    mAnimator->prp_finishTransform();
}

void AnimatedPoint::cancelTransform()
{
    mAnimator->prp_cancelTransform();
}
