#include "brushstroke.h"

#include "cpuvectorstate.h"

#include <mypaint-brush-settings.h>

#include <cmath>

// The settings the strokes set, by the numbers the library gives them.
static_assert(MYPAINT_BRUSH_SETTING_OPAQUE == 0, "opacity setting moved");
static_assert(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC == 3, "radius setting moved");
static_assert(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS == 7, "spacing setting moved");
static_assert(MYPAINT_BRUSH_SETTING_COLOR_H == 20 && MYPAINT_BRUSH_SETTING_COLOR_S == 21 &&
                  MYPAINT_BRUSH_SETTING_COLOR_V == 22,
              "colour settings moved");

namespace {

void setWidthAndSpacing(MyPaintBrush* brush, double width, double spacing)
{
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS,
                                 float(spacing));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                 float(std::log(width)));
}

QRect strokeTo(MyPaintBrush* brush, MyPaintSurface* surface, const QPointF& pos, double pressure,
               double xTilt, double yTilt, double dtime)
{
    // the library's SSE code after Qt's drawing on the same thread
    gClearUpperVectorState();
    mypaint_surface_begin_atomic(surface);
    mypaint_brush_stroke_to(brush, surface, float(pos.x()), float(pos.y()), float(pressure),
                            float(xTilt), float(yTilt), dtime);
    MyPaintRectangle roi{0, 0, 0, 0};
    mypaint_surface_end_atomic(surface, &roi);
    if (roi.width <= 0 || roi.height <= 0)
        return QRect();
    return QRect(roi.x, roi.y, roi.width, roi.height);
}

} // namespace

QRect BrushStroke::executePress(MyPaintBrush* brush, MyPaintSurface* surface) const
{
    setWidthAndSpacing(brush, fWidthCurve.p0(), fSpacingCurve.p0());
    mypaint_brush_reset(brush);
    mypaint_brush_new_stroke(brush);
    return strokeTo(brush, surface, fStroke.p0(), fPressure.p0(), fXTilt.p0(), fYTilt.p0(), 1.0);
}

QRect BrushStroke::executeMove(MyPaintBrush* brush, MyPaintSurface* surface, double t,
                               double timeScale) const
{
    setWidthAndSpacing(brush, fWidthCurve.valAtT(t), fSpacingCurve.valAtT(t));
    return strokeTo(brush, surface, fStroke.posAtT(t), fPressure.valAtT(t), fXTilt.valAtT(t),
                    fYTilt.valAtT(t), timeScale * fTimeCurve.valAtT(t));
}

QRect BrushStroke::execute(MyPaintBrush* brush, MyPaintSurface* surface, bool pressFirst,
                           double largestStep) const
{
    if (fUseColor) {
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H,
                                     float(qMax(0., fColor.hueF()))); // grey has no hue: -1
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S,
                                     float(fColor.saturationF()));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, float(fColor.valueF()));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, float(fColor.alphaF()));
    }
    QRect changed;
    if (pressFirst)
        changed = executePress(brush, surface);
    const double length = fStroke.length();
    if (!(length > 0) || !(largestStep > 0) || !std::isfinite(length))
        return changed;
    const int n = int(std::ceil(length / largestStep));
    const double step = length / n;
    for (int i = 1; i <= n; i++) {
        const double t = fStroke.tAtLength(i * step);
        changed |= executeMove(brush, surface, t, 1. / n);
    }
    return changed;
}
