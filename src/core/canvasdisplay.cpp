// How a view samples and backs a scene: the display filter and the transparency checkerboard.

#include "Graphics/kcanvas.h"
#include "Private/kfiltersettings.h"
#include "canvas.h"
#include "sizesetter.h"

#include <cmath>

namespace {

// the smaller of the lengths the matrix gives the two unit axes
float minScale(const QTransform& m)
{
    return float(std::min(std::hypot(m.m11(), m.m12()), std::hypot(m.m21(), m.m22())));
}

} // namespace

void drawTransparencyMesh(kCanvas* const canvas, const kRect& rect)
{
    const QColor light(200, 200, 200);
    QImage cells(2, 2, QImage::Format_ARGB32_Premultiplied);
    cells.fill(Qt::transparent);
    cells.setPixelColor(1, 0, light);
    cells.setPixelColor(0, 1, light);
    float cell = kSizesUI::widget.get() * 0.5f;
    const float scale = minScale(canvas->totalMatrix());
    if (scale > 0 && scale <= 1)
        cell /= scale;
    QBrush pattern(cells);
    pattern.setTransform(QTransform::fromScale(cell, cell));
    kPaint paint(light);
    paint.setShader(pattern);
    canvas->drawRect(rect, paint);
}

kFilterQuality Canvas::displayFilterQuality(const qreal m11) const
{
    const kFilterSettings* const settings = kFilterSettings::sInstance;
    if (settings && !settings->smartDisplay)
        return settings->displayFilter;
    // one frame pixel a view pixel, or pixels so large they are meant to show
    const qreal m = m11 / mResolution;
    if (std::abs(m - 1) < 1e-4 || m > 2.5)
        return kFilterQuality::none;
    return m < 0.5 ? kFilterQuality::medium : kFilterQuality::low;
}
