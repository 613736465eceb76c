#ifndef NONANIMATEDMOVABLEPOINT_H
#define NONANIMATEDMOVABLEPOINT_H

#include "movablepoint.h"

// A handle that keeps its own position; subclasses that write the position into a
// model do so in setRelativePos, so cancelling undoes their writes too.
class NonAnimatedMovablePoint : public MovablePoint
{
public:
    explicit NonAnimatedMovablePoint(MovablePointType type);
    NonAnimatedMovablePoint(BasicTransformAnimator* transform, MovablePointType type);

    QPointF getRelativePos() const override { return mRelPos; }
    void setRelativePos(const QPointF& relPos) override { mRelPos = relPos; }
    void cancelTransform() override;

private:
    QPointF mRelPos;
};

#endif // NONANIMATEDMOVABLEPOINT_H
