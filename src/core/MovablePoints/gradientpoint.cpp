#include "gradientpoint.h"

#include "Boxes/boundingbox.h"
#include "Graphics/kcanvas.h"

GradientPoint::GradientPoint(QPointFAnimator* const animator, BoundingBox* const box)
    : AnimatedPoint(animator, box->getTransformAnimator(), MovablePointType::gradient)
{
}

void GradientPoint::drawSk(kCanvas* const canvas, CanvasMode, const float invScale,
                           const bool keyOnCurrentFrame, bool)
{
    // the same whether selected or not: the stop's colour is what matters here
    const QPointF absPos = getAbsolutePos();
    const float x = static_cast<float>(absPos.x());
    const float y = static_cast<float>(absPos.y());
    const float r = static_cast<float>(getRadius()) * invScale;
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(mColor);
    canvas->drawCircle(x, y, r, paint);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(1.5f * invScale);
    paint.setColor(Qt::black);
    canvas->drawCircle(x, y, r, paint);
    paint.setStrokeWidth(0.75f * invScale);
    paint.setColor(Qt::white);
    canvas->drawCircle(x, y, r, paint);
    if (keyOnCurrentFrame)
        drawKeyDot(canvas, absPos, invScale, 0.75f * invScale);
}
