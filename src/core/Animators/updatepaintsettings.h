#ifndef UPDATEPAINTSETTINGS_H
#define UPDATEPAINTSETTINGS_H

#include "painttype.h"

#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QMatrix>

class kPaint;

// The paint of one side of a box at one frame, filled on the GUI thread and read
// by the worker that draws the box. The gradient shader is built once here.
class UpdatePaintSettings
{
public:
    UpdatePaintSettings() = default;
    UpdatePaintSettings(const QColor& color, PaintType type);
    virtual ~UpdatePaintSettings() = default;

    // stops evenly spaced; the centre of a radial gradient is its start point
    void updateGradient(const QGradientStops& stops, const QPointF& start, const QPointF& end,
                        GradientType type, const QMatrix& transform);
    void applyPainterSettingsSk(kPaint& paint, float opacity) const;

    PaintType fPaintType = PaintType::none;
    QColor fPaintColor;
    // no brush (Qt::NoBrush) until a gradient is built
    QBrush fGradient;
};

#endif // UPDATEPAINTSETTINGS_H
