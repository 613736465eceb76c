/*
 * Paints a check box and toggles the value it is bound to on a press. Binding to one kind of
 * target clears the other, so at most one is set, and painting and pressing both pick whichever
 * that is. The targets are guarded pointers that turn null when the object dies, after which the
 * box paints nothing.
 */
#include "boolpropertywidget.h"

#include "Animators/boolproperty.h"
#include "Animators/boolpropertycontainer.h"
#include "sizesetter.h"

#include <QPainter>

BoolPropertyWidget::BoolPropertyWidget(QWidget* const parent) : QWidget(parent)
{
    // a class of its own keeps the style sheet's plain-widget background
    setAttribute(Qt::WA_StyledBackground);
    kSizesUI::widget.add(this, [this](const int size) { setFixedSize(size, size); });
}

void BoolPropertyWidget::setTarget(BoolProperty* const property)
{
    mTarget = property;
    mTargetContainer = nullptr;
    update();
}

void BoolPropertyWidget::setTarget(BoolPropertyContainer* const container)
{
    mTargetContainer = container;
    mTarget = nullptr;
    update();
}

void BoolPropertyWidget::mousePressEvent(QMouseEvent*)
{
    if (mTargetContainer)
        mTargetContainer->setValue(!mTargetContainer->getValue());
    else if (mTarget)
        mTarget->setValue(!mTarget->getValue());
    emit editFinished();
}

void BoolPropertyWidget::enterEvent(QEvent*)
{
    mHovered = true;
    update();
}

void BoolPropertyWidget::leaveEvent(QEvent*)
{
    mHovered = false;
    update();
}

void BoolPropertyWidget::paintEvent(QPaintEvent*)
{
    // Both kinds share a base that knows the disabled state; with neither set, the cast keeps the
    // null.
    const SingleWidgetTarget* const target =
        mTarget ? static_cast<SingleWidgetTarget*>(mTarget)
                : static_cast<SingleWidgetTarget*>(mTargetContainer);
    if (!target)
        return;
    QPainter p(this);
    if (target->SWT_isDisabled())
        p.setOpacity(.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(mHovered ? Qt::white : Qt::black);
    p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 5, 5);
    const bool on = mTargetContainer ? mTargetContainer->getValue() : mTarget->getValue();
    if (!on)
        return;
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // At a size of 20 the tick runs from (6, 10) down to (10, 14) and up to (14, 6).
    const QPoint bottom(width() / 2, height() - 6);
    p.drawLine(QPoint(6, height() / 2), bottom);
    p.drawLine(bottom, QPoint(width() - 6, 6));
}
