#include "updatepaintsettings.h"

#include "Graphics/kpaint.h"
#include "skia/skqtconversions.h"

#include <QLineF>
#include <QLinearGradient>
#include <QRadialGradient>

UpdatePaintSettings::UpdatePaintSettings(const QColor& color, const PaintType type)
    : fPaintType(type), fPaintColor(color)
{
}

void UpdatePaintSettings::updateGradient(const QGradientStops& stops, const QPointF& start,
                                         const QPointF& end, const GradientType type,
                                         const QMatrix& transform)
{
    // no stops make no shader: the paint keeps its own colour, as without a gradient
    if (stops.isEmpty()) {
        fGradient = QBrush();
        return;
    }
    // the points are given in the box's coordinates, the shader draws through the
    // transform: map them back first (a singular transform inverts to identity)
    const QMatrix inverse = transform.inverted();
    const QPointF s = inverse.map(start);
    const QPointF e = inverse.map(end);
    const float dx = static_cast<float>(e.x() - s.x());
    const float dy = static_cast<float>(e.y() - s.y());
    const QPointF sF(static_cast<float>(s.x()), static_cast<float>(s.y()));

    const int n = stops.count();
    QGradientStops evenStops;
    evenStops.reserve(n);
    const float inc = n > 1 ? 1.f / (n - 1) : 0.f;
    float pos = 0.f;
    for (const auto& stop : stops) {
        evenStops.append({qMin(1.f, pos), QColor::fromRgba(toSkColor(stop.second))});
        pos += inc;
    }

    QGradient* gradient;
    QLinearGradient linear;
    QRadialGradient radial;
    if (type == GradientType::linear) {
        linear = QLinearGradient(sF, sF + QPointF(dx, dy));
        gradient = &linear;
    } else {
        const qreal radius = static_cast<float>(std::sqrt(qreal(dx) * dx + qreal(dy) * dy));
        radial = QRadialGradient(sF, radius);
        gradient = &radial;
    }
    gradient->setSpread(QGradient::PadSpread);
    gradient->setStops(evenStops);
    QBrush brush(*gradient);
    brush.setTransform(toSkMatrix(transform));
    fGradient = brush;
}

void UpdatePaintSettings::applyPainterSettingsSk(kPaint& paint, const float opacity) const
{
    switch (fPaintType) {
    case PaintType::gradient:
        paint.setShader(fGradient);
        paint.setAlphaf(opacity);
        break;
    case PaintType::flat:
        paint.setColor(QColor::fromRgba(toSkColor(fPaintColor)));
        paint.setAlphaf(opacity * static_cast<float>(fPaintColor.alphaF()));
        break;
    default:
        // brush strokes are painted with the stroke brush, not with this paint
        paint.setColor(Qt::transparent);
        break;
    }
}
