/*
 * Climbs the parent chain to the top widget and copies its style sheet to a dialog.
 */
#include "outermostwidget.h"

#include <QWidget>

QWidget* gOutermostWidget(QWidget* widget)
{
    while (widget && widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

void gTakeWindowStyleSheet(QWidget* const dialog)
{
    if (QWidget* const parent = dialog->parentWidget())
        dialog->setStyleSheet(gOutermostWidget(parent)->styleSheet());
}
