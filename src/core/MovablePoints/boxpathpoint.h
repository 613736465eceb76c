#ifndef BOXPATHPOINT_H
#define BOXPATHPOINT_H

#include "animatedpoint.h"

class BoxTransformAnimator;

// The pivot of a box: dragging it moves the pivot, not the box.
class BoxPathPoint : public AnimatedPoint
{
public:
    BoxPathPoint(QPointFAnimator* pivot, BoxTransformAnimator* boxTransform);

    void setRelativePos(const QPointF& relPos) override;
    void startTransform() override;
    void finishTransform() override;
    void drawSk(kCanvas* canvas, CanvasMode mode, float invScale, bool keyOnCurrentFrame,
                bool ctrlPressed) override;
    bool isVisible(CanvasMode mode) const override;

private:
    BoxTransformAnimator* const mBoxTransform;
};

#endif // BOXPATHPOINT_H
