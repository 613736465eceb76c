/*
 * Draws the pivot as a cross, with a dot on the same spot while isVisible holds for the mode, and
 * during a rotation or scaling adds a dashed line to the guide position.
 */
#include "pathpivot.h"

#include "Graphics/kcanvas.h"
#include "canvas.h"

PathPivot::PathPivot(const Canvas* canvas)
    : NonAnimatedMovablePoint(MovablePointType::pivot), mCanvas(canvas)
{
    setRadius(7);
}

void PathPivot::drawSk(kCanvas* canvas, const CanvasMode mode, const float invScale, bool, bool)
{
    const QPointF absPos = getAbsolutePos();
    if (isVisible(mode)) {
        const unsigned int color = isSelected() ? 0xFF00FF00 : 0xFF7DFF7D;
        drawOnAbsPosSk(canvas, absPos, invScale, color, false);
    }
    // Outside the visibility test, so the cross appears even where the dot does not.
    drawCross(canvas, absPos, invScale);
}

bool PathPivot::isVisible(const CanvasMode mode) const
{
    // While objects turn about their own pivots the shared one is hidden, whatever is selected.
    if (mCanvas->getPivotLocal())
        return false;
    if (mode == CanvasMode::pointTransform)
        return !mCanvas->isPointSelectionEmpty();
    if (mode == CanvasMode::boxTransform)
        return !mCanvas->isBoxSelectionEmpty();
    return false;
}

void PathPivot::drawTransforming(kCanvas* canvas, const CanvasMode mode, const float invScale,
                                 const float dashLength)
{
    drawSk(canvas, mode, invScale, false, false);
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(0);
    paint.setColor(Qt::black);
    // Dashes and gaps have the same length.
    paint.setDash({dashLength, dashLength}, 0);
    const QPointF absPos = getAbsolutePos();
    canvas->drawLine(static_cast<float>(absPos.x()), static_cast<float>(absPos.y()),
                     static_cast<float>(mGuidePos.x()), static_cast<float>(mGuidePos.y()), paint);
}
