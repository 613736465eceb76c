/*
 * Handle that reads its position from the pivot animator but writes it through the box's transform
 * animator, which also gets the start and finish of a drag.
 */
#include "boxpathpoint.h"

#include "Animators/boxtransformanimator.h"
#include "Graphics/kcanvas.h"

BoxPathPoint::BoxPathPoint(QPointFAnimator* pivot, BoxTransformAnimator* boxTransform)
    : AnimatedPoint(pivot, boxTransform, MovablePointType::pivot), mBoxTransform(boxTransform)
{
    setRadius(7);
    // Keeps the pivot out of rectangle selection; picking it by position still works.
    setSelectionEnabled(false);
}

void BoxPathPoint::setRelativePos(const QPointF& relPos)
{
    mBoxTransform->setPivotFixedTransform(relPos);
}

void BoxPathPoint::startTransform()
{
    // Skips AnimatedPoint's version on purpose: only the saved position is needed here, since the
    // box's animator starts the pivot's transform.
    MovablePoint::startTransform();
    mBoxTransform->startPivotTransform();
}

void BoxPathPoint::finishTransform()
{
    mBoxTransform->finishPivotTransform();
}

void BoxPathPoint::drawSk(kCanvas* canvas, CanvasMode, const float invScale, bool, bool)
{
    const QPointF absPos = getAbsolutePos();
    const unsigned int color = isSelected() ? 0xFFFFFF00 : 0xFFFFFF7D;
    drawOnAbsPosSk(canvas, absPos, invScale, color, false);

    drawCross(canvas, absPos, invScale);
}

bool BoxPathPoint::isVisible(const CanvasMode mode) const
{
    return mode == CanvasMode::boxTransform;
}
