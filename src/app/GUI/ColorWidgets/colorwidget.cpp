/*
 * Keeps the shown colour as three floats and schedules a repaint on each change; a QColor takes
 * the same path as HSV fractions.
 */
#include "colorwidget.h"

#include <QColor>

ColorWidget::ColorWidget(QWidget* const parent) : GLWidget(parent) {}

void ColorWidget::setColorHSV(const qreal h, const qreal s, const qreal v)
{
    mHue = static_cast<float>(h);
    mSaturation = static_cast<float>(s);
    mValue = static_cast<float>(v);
    update();
}

void ColorWidget::setColor(const QColor& color)
{
    setColorHSV(color.hueF(), color.hsvSaturationF(), color.valueF());
}
