#include "kcombobox.h"

#include <QWheelEvent>

kComboBox::kComboBox(QWidget* const parent) : QComboBox(parent) {}

void kComboBox::wheelEvent(QWheelEvent* const event)
{
    switch (mWheelMode) {
    case WheelMode::disabled:
        QWidget::wheelEvent(event);
        break;
    case WheelMode::enabledWithCtrl:
        if (event->modifiers() & Qt::ControlModifier)
            QComboBox::wheelEvent(event);
        else // swallowed: a list scrolled by the wheel does not move either
            event->accept();
        break;
    case WheelMode::enabled:
        QComboBox::wheelEvent(event);
        break;
    }
}
