/*
 * Turns mouse presses into signals: left reports a trigger, right passes on the press position in
 * screen coordinates.
 */
#include "triggerlabel.h"

#include <QMouseEvent>

TriggerLabel::TriggerLabel(QWidget* const parent) : QLabel(parent) {}

void TriggerLabel::mousePressEvent(QMouseEvent* const event)
{
    if (event->button() == Qt::LeftButton)
        emit triggered();
    else if (event->button() == Qt::RightButton)
        emit requestContextMenu(event->screenPos().toPoint());
}
