#include "painttarget.h"

#include "Boxes/boundingbox.h"

#include <QRect>

QSharedPointer<BoundingBox> PaintTarget::createPaintBox()
{
    return nullptr;
}

void PaintTarget::paintPress(const QPointF&, unsigned long, qreal, qreal, qreal,
                             SimpleBrushWrapper*)
{
}

void PaintTarget::paintMove(const QPointF&, unsigned long, qreal, qreal, qreal, SimpleBrushWrapper*)
{
}

void PaintTarget::draw(kCanvas*, const QMatrix&, float, const QRect&, kFilterQuality, bool) {}

QRect PaintTarget::tilePixelRect() const
{
    return QRect();
}
