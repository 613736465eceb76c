#ifndef BOXTRANSFORMANIMATOR_H
#define BOXTRANSFORMANIMATOR_H

#include "advancedtransformanimator.h"

#include <QDomElement>

class BoundingBox;
class SvgExporter;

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

    // Wraps the element in nested groups that apply the transform and the
    // opacity over the scene frames; returns the outermost group.
    QDomElement saveSVG(SvgExporter& exp, const iValueRange& absRange,
                        const QDomElement& child) const;

    // The box this transform places, told of each change of the total transform
    // before anything connected to it; null once the box is gone.
    void setOwnerBox(BoundingBox* box) { mOwnerBox = box; }

protected:
    void followTotalTransformChange(UpdateReason reason) override;

private:
    BoundingBox* mOwnerBox = nullptr;
};

#endif // BOXTRANSFORMANIMATOR_H
