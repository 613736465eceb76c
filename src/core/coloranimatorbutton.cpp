/*
 * Draws a colour swatch that opens a colour editor when pressed. It works either on a
 * ColorAnimator, whose changes repaint it, or on a colour of its own when no target is set.
 * color() chooses between the two, and the dialog makes the same choice.
 */
#include "coloranimatorbutton.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "colorsetting.h"
#include "kwidgets.h"

#include <QDialog>
#include <QPainter>
#include <QVBoxLayout>

// The other constructors delegate to this one, so the press is connected exactly once.
ColorAnimatorButton::ColorAnimatorButton(QWidget* parent) : BoxesListActionButton(parent)
{
    connect(this, &BoxesListActionButton::pressed, this,
            &ColorAnimatorButton::openColorSettingsDialog);
}

ColorAnimatorButton::ColorAnimatorButton(const QColor& color, QWidget* parent)
    : ColorAnimatorButton(parent)
{
    mColor = color;
}

ColorAnimatorButton::ColorAnimatorButton(ColorAnimator* target, QWidget* parent)
    : ColorAnimatorButton(parent)
{
    setColorTarget(target);
}

void ColorAnimatorButton::setColorTarget(ColorAnimator* target)
{
    mColorTarget = target;
    // Done before the null check, so that passing null also drops the record of the former
    // target's connections.
    mColorTargetConns.clear();
    if (!target)
        return;
    // alpha is left out: the swatch shows it only on its next repaint
    for (const QrealAnimator* channel :
         {target->getVal1Animator(), target->getVal2Animator(), target->getVal3Animator()}) {
        // QWidget::update has several overloads; qOverload<>() picks the one without arguments.
        mColorTargetConns << connect(channel, &QrealAnimator::effectiveValueChanged, this,
                                     qOverload<>(&QWidget::update));
    }
}

void ColorAnimatorButton::setColor(const QColor& color)
{
    mColor = color;
    update();
}

QColor ColorAnimatorButton::color() const
{
    // A target takes precedence over mColor, which is kept but not shown meanwhile.
    if (mColorTarget)
        return mColorTarget->getColor();
    return mColor;
}

void ColorAnimatorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(isHovered() ? Qt::red : Qt::white, 1));
    p.setBrush(color());
    // one pixel less, so that the outline lies inside the widget
    p.drawRect(0, 0, width() - 1, height() - 1);
}

void ColorAnimatorButton::openColorSettingsDialog()
{
    const auto dialog = new QDialog(this);
    // The dialog deletes itself when closed, so no pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto layout = new QVBoxLayout(dialog);
    QWidget* editor;
    if (mColorTarget) {
        editor = kWidgets::sInstance->colorWidget(dialog, mColorTarget);
    } else {
        // Without a target the editor reports back through the callback, and setColor() stores the
        // colour and repaints.
        editor = kWidgets::sInstance->colorWidget(
            dialog, mColor, this,
            [this](const ColorSetting& setting) { setColor(setting.getColor()); });
    }
    layout->addWidget(editor);
    dialog->raise();
    dialog->show();
}
