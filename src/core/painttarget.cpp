#include "painttarget.h"

#include "Boxes/boundingbox.h"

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
