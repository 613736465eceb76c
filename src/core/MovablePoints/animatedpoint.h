#ifndef ANIMATEDPOINT_H
#define ANIMATEDPOINT_H

#include "movablepoint.h"

class QPointFAnimator;

// A handle whose position is the current value of a point animator; drags are
// the animator's own transforms, so they record keys and undo.
class AnimatedPoint : public MovablePoint
{
public:
    AnimatedPoint(QPointFAnimator* animator, MovablePointType type);
    AnimatedPoint(QPointFAnimator* animator, BasicTransformAnimator* transform,
                  MovablePointType type);

    QPointF getRelativePos() const override;
    void setRelativePos(const QPointF& relPos) override;
    void startTransform() override;
    void finishTransform() override;
    void cancelTransform() override;

    QPointFAnimator* getAnimator() const { return mAnimator; }

private:
    QPointFAnimator* const mAnimator;
};

#endif // ANIMATEDPOINT_H
