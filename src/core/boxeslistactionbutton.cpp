/*
 * Keeps a square widget at the current interface size, signals presses and repaints when hovering
 * changes.
 */
#include "boxeslistactionbutton.h"

#include "sizesetter.h"

#include <QMouseEvent>

BoxesListActionButton::BoxesListActionButton(QWidget* parent) : QWidget(parent)
{
    kSizesUI::widget.add(this, [this](int size) { setFixedSize(size, size); });
}

void BoxesListActionButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting stops the press from reaching the parent widget.
    event->accept();
    emit pressed();
}

void BoxesListActionButton::enterEvent(QEvent*)
{
    mHover = true;
    update();
}

void BoxesListActionButton::leaveEvent(QEvent*)
{
    mHover = false;
    update();
}
