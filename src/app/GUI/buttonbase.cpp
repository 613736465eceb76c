/*
 * Paints an image as a button and reports presses and releases as signals. Hover and image changes
 * only store state and request a repaint; paintEvent draws from that state.
 */
#include "buttonbase.h"

#include "sizesetter.h"

#include <QPainter>

ButtonBase::ButtonBase(const QString& toolTip, QWidget* const parent) : QWidget(parent)
{
    setToolTip(toolTip);
    // Pressing the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    kSizesUI::button.add(this, [this](const int size) { setFixedSize(size, size); });
}

void ButtonBase::setImage(const QImage& image)
{
    mImage = image;
    update();
}

void ButtonBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A disabled button is drawn at half opacity and never gets the hover frame.
    if (!isEnabled()) {
        p.setOpacity(0.5);
        p.drawImage(0, 0, mImage);
        return;
    }
    p.drawImage(0, 0, mImage);
    if (!mHover)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 125), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole frame inside the
    // widget.
    p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 2.5, 2.5, Qt::AbsoluteSize);
}

void ButtonBase::mousePressEvent(QMouseEvent*)
{
    click();
    emit pressed();
}

void ButtonBase::mouseReleaseEvent(QMouseEvent*)
{
    emit released();
}

void ButtonBase::enterEvent(QEvent*)
{
    mHover = true;
    update();
}

void ButtonBase::leaveEvent(QEvent*)
{
    mHover = false;
    update();
}
