/*
 * Draws a gradient end as a disc of the stored colour with a two-tone ring, and a red dot on top
 * when the current frame has a key. Position and dragging come from the base classes.
 */
#include "gradientpoint.h"

#include "Boxes/boundingbox.h"
#include "Graphics/kcanvas.h"

// Without a box there is no transform, and the animator's value is taken as the scene position.
GradientPoint::GradientPoint(QPointFAnimator* animator, BoundingBox* box)
    : AnimatedPoint(animator, box ? box->getTransformAnimator() : nullptr,
                    MovablePointType::gradient)
{
    setRadius(5);
}

void GradientPoint::drawSk(kCanvas* canvas, CanvasMode, const float invScale,
                           const bool keyOnCurrentFrame, bool)
{
    // looks the same selected or not
    const QPointF absPos = getAbsolutePos();
    const float x = static_cast<float>(absPos.x());
    const float y = static_cast<float>(absPos.y());
    // Radius and line widths all scale by invScale, so the proportions hold: radius 5 at invScale
    // 0.5 is drawn as 2.5.
    const float r = static_cast<float>(getRadius()) * invScale;
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(mColor);
    canvas->drawCircle(x, y, r, paint);
    paint.setStyle(kPaint::Style::stroke);
    paint.setColor(Qt::black);
    paint.setStrokeWidth(1.5f * invScale);
    canvas->drawCircle(x, y, r, paint);
    paint.setColor(Qt::white);
    // Drawn over the middle of the wider black ring, leaving 0.375 of black on each side.
    paint.setStrokeWidth(0.75f * invScale);
    canvas->drawCircle(x, y, r, paint);
    if (!keyOnCurrentFrame)
        return;
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(Qt::red);
    canvas->drawCircle(x, y, r / 2, paint);
    paint.setStyle(kPaint::Style::stroke);
    paint.setColor(Qt::black);
    paint.setStrokeWidth(0.75f * invScale);
    canvas->drawCircle(x, y, r / 2, paint);
}
