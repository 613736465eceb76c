/*
 * Elides from the full text on each resize, so widening the button brings back characters cut
 * earlier.
 */
#include "elidedbutton.h"

#include <QResizeEvent>

ElidedButton::ElidedButton(const QString& text, QWidget* const parent)
    : QPushButton(parent), mFullText(text)
{
}

void ElidedButton::resizeEvent(QResizeEvent* const event)
{
    setText(fontMetrics().elidedText(mFullText, Qt::ElideLeft, event->size().width()));
    QPushButton::resizeEvent(event);
}
