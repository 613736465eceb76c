/*
 * Reports a dock's show and close events through madeVisible and leaves the actual hiding to
 * whoever receives the signal.
 */
#include "closesignalingdockwidget.h"

#include <QCloseEvent>

CloseSignalingDockWidget::CloseSignalingDockWidget(const QString& title, QWidget* const parent)
    : QDockWidget(title, parent)
{
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
}

void CloseSignalingDockWidget::showEvent(QShowEvent* const event)
{
    emit madeVisible(true);
    QDockWidget::showEvent(event);
}

void CloseSignalingDockWidget::closeEvent(QCloseEvent* const event)
{
    emit madeVisible(false);
    // An accepted close event would hide the dock right here.
    event->ignore();
}
