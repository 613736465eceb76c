/*
 * Strokes a widget-sized area with up to two nested red rectangles, without filling it.
 */
#include "selectionframe.h"

#include <QPainter>

void gDrawSelectionFrame(QPainter& painter, const QSize& size, const bool selected,
                         const bool hovered)
{
    const int w = size.width();
    const int h = size.height();
    const auto redPen = [](const qreal width, const Qt::PenStyle style) {
        return QPen(Qt::red, width, style, Qt::SquareCap, Qt::BevelJoin);
    };
    painter.setBrush(Qt::NoBrush);
    if (selected) {
        if (hovered) {
            // Just inside the solid frame: with w = 100 the two-pixel pen below covers columns 0-1
            // and 98-99, and this line runs at 2 and 97.
            painter.setPen(redPen(1, Qt::DashLine));
            painter.drawRect(2, 2, w - 5, h - 5);
        }
        painter.setPen(redPen(2, Qt::SolidLine));
        painter.drawRect(1, 1, w - 2, h - 2);
    } else if (hovered) {
        painter.setPen(redPen(1, Qt::DashLine));
        painter.drawRect(0, 0, w - 1, h - 1);
    }
}
