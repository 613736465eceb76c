/*
 * Draws the pixmap that the stored function returns at that moment, at its own size from the
 * top-left corner.
 */
#include "pixmapactionbutton.h"

#include <QPainter>

PixmapActionButton::PixmapActionButton(QWidget* parent) : BoxesListActionButton(parent) {}

void PixmapActionButton::paintEvent(QPaintEvent*)
{
    if (!mPixmapFunction)
        return;
    const QPixmap* const pixmap = mPixmapFunction();
    if (!pixmap)
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, *pixmap);
}
