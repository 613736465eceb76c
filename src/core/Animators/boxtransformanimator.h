#ifndef BOXTRANSFORMANIMATOR_H
#define BOXTRANSFORMANIMATOR_H

#include "advancedtransformanimator.h"

// The transform of a box; shows the box's pivot as a draggable canvas point.
class BoxTransformAnimator : public AdvancedTransformAnimator
{
    Q_OBJECT
public:
    BoxTransformAnimator();

    // Answers for itself as a box does for its transform, so the pivot point and
    // the children map through it even before a box owns it.
    BasicTransformAnimator* getTransformAnimator() const override
    {
        return const_cast<BoxTransformAnimator*>(this);
    }
};

#endif // BOXTRANSFORMANIMATOR_H
