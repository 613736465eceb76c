/*
 * Handle without an animator to undo a drag, so cancelling writes back the position saved by
 * startTransform, which must have run before.
 */
#include "nonanimatedmovablepoint.h"

NonAnimatedMovablePoint::NonAnimatedMovablePoint(const MovablePointType type) : MovablePoint(type)
{
}

NonAnimatedMovablePoint::NonAnimatedMovablePoint(BasicTransformAnimator* transform,
                                                 const MovablePointType type)
    : MovablePoint(transform, type)
{
}

void NonAnimatedMovablePoint::cancelTransform()
{
    setRelativePos(getSavedRelPos());
}
