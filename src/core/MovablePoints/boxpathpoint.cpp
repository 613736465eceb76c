#include "boxpathpoint.h"

#include "Animators/boxtransformanimator.h"
#include "Graphics/kcanvas.h"

BoxPathPoint::BoxPathPoint(QPointFAnimator* pivot, BoxTransformAnimator* boxTransform)
    : AnimatedPoint(pivot, boxTransform, MovablePointType::pivot), mBoxTransform(boxTransform)
{
    setRadius(7);
    setSelectionEnabled(false);
}

void BoxPathPoint::setRelativePos(const QPointF& relPos)
{
    mBoxTransform->setPivotFixedTransform(relPos);
}

void BoxPathPoint::startTransform()
{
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

    canvas->save();
    canvas->translate(static_cast<float>(absPos.x()), static_cast<float>(absPos.y()));
    kPaint paint;
    paint.setAntiAlias(false);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(0);
    paint.setColor(Qt::black);
    const float h = static_cast<float>(getRadius()) * 0.5f * invScale;
    canvas->drawLine(-h, 0, h, 0, paint);
    canvas->drawLine(0, -h, 0, h, paint);
    canvas->restore();
}

bool BoxPathPoint::isVisible(const CanvasMode mode) const
{
    return mode == CanvasMode::boxTransform;
}
