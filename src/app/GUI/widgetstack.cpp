/*
 * Binds the shared stacking code to a vertical and a horizontal widget, laying out again on every
 * resize.
 */
#include "widgetstack.h"

VWidgetStack::VWidgetStack(QWidget* const parent) : QWidget(parent), WidgetStackBase(this) {}

void VWidgetStack::resizeEvent(QResizeEvent*)
{
    updateSizesAndPositions();
}

HWidgetStack::HWidgetStack(QWidget* const parent) : QWidget(parent), WidgetStackBase(this) {}

void HWidgetStack::resizeEvent(QResizeEvent*)
{
    updateSizesAndPositions();
}
