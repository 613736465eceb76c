/*
 * Turns a sideways drag into a width. A press notes where the handle was caught, and each move
 * computes a new width, announces it and then shifts the handle to match; hovering and pressing
 * change only how thick the line is drawn.
 */
#include "changewidthwidget.h"

#include "sizesetter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ChangeWidthWidget::ChangeWidthWidget(QWidget* const parent) : QWidget(parent)
{
    setFixedWidth(10);
    setFixedHeight(4000);
    setCursor(Qt::SplitHCursor);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

void ChangeWidthWidget::updatePos()
{
    move(mCurrentWidth - 5, 0);
}

void ChangeWidthWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The right edge stays at x = 5 and is included, so the line is 1 pixel wide at rest, 2 when
    // hovered and 3 when pressed.
    const int left = mPressed ? 3 : mHover ? 4 : 5;
    p.fillRect(QRect(QPoint(left, 0), QPoint(width() - 5, height() - 1)), Qt::black);
}

void ChangeWidthWidget::mousePressEvent(QMouseEvent* const event)
{
    mPressed = true;
    mPressX = qRound(event->localPos().x());
    update();
}

void ChangeWidthWidget::mouseMoveEvent(QMouseEvent* const event)
{
    if (!mPressed)
        return;
    const int size = kSizesUI::widget.get();
    // The position is relative to the handle, which moves along, so each event adds only the
    // latest step: width 400, caught at 4 and now at 10, gives 406.
    const int width = mCurrentWidth + qRound(event->localPos().x()) - mPressX;
    mCurrentWidth = std::clamp(width, 10 * size, 40 * size);
    emit widthSet(mCurrentWidth);
    updatePos();
}

void ChangeWidthWidget::mouseReleaseEvent(QMouseEvent*)
{
    mPressed = false;
    update();
}

void ChangeWidthWidget::enterEvent(QEvent*)
{
    mHover = true;
    update();
}

void ChangeWidthWidget::leaveEvent(QEvent*)
{
    mHover = false;
    update();
}
