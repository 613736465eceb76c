/*
 * Stacks the gradient list above the stops of the current gradient and joins their signals. A
 * click in the list sends triggered, setCurrentGradient stores the gradient and emits
 * selectionChanged, and that reaches first the list and then the stops. The signals for a chosen
 * colour and for edits are passed on as they come.
 */
#include "gradientwidget.h"

#include "Animators/gradient.h"
#include "currentgradientwidget.h"
#include "displayedgradientswidget.h"
#include "gradientslistwidget.h"
#include "sizesetter.h"

#include <QVBoxLayout>

GradientWidget::GradientWidget(QWidget* const parent)
    : QWidget(parent), mGradientsListWidget(new GradientsListWidget(this)),
      mCurrentGradientWidget(new CurrentGradientWidget(this))
{
    const auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(mGradientsListWidget);
    kSizesUI::widget.addHalfSpacing(layout);
    layout->addWidget(mCurrentGradientWidget);
    // Six list rows plus 3.5 more for the gap and the stops: at a size of 20 that is 190 pixels,
    // 120 of them the list.
    kSizesUI::widget.add(this, [this](const int size) {
        setFixedHeight(qRound((mNumberVisibleGradients + 3 + 0.5) * size));
    });
    const auto list = mGradientsListWidget->getDisplayedGradientsWidget();
    // the order decides which receiver runs first
    connect(list, &DisplayedGradientsWidget::triggered, this, &GradientWidget::setCurrentGradient);
    connect(this, &GradientWidget::selectionChanged, list,
            &DisplayedGradientsWidget::setSelectedGradient);
    // Connected after setCurrentGradient, so the stops have already been given the gradient when
    // outside receivers get triggered.
    connect(list, &DisplayedGradientsWidget::triggered, this, &GradientWidget::triggered);
    connect(this, &GradientWidget::selectionChanged, mCurrentGradientWidget,
            &CurrentGradientWidget::setCurrentGradient);
    connect(mCurrentGradientWidget, &CurrentGradientWidget::selectedColorChanged, this,
            &GradientWidget::selectedColorChanged);
    connect(list, &DisplayedGradientsWidget::editFinished, this, &GradientWidget::editFinished);
    connect(mCurrentGradientWidget, &CurrentGradientWidget::editFinished, this,
            &GradientWidget::editFinished);
    connect(mCurrentGradientWidget, &CurrentGradientWidget::editChanging, this,
            &GradientWidget::editChanging);
}

void GradientWidget::setCurrentGradient(Gradient* const gradient)
{
    // clearAll leaves a null pointer here, so choosing the same gradient afterwards does emit
    // again.
    if (gradient == mCurrentGradient)
        return;
    mCurrentGradient = gradient;
    emit selectionChanged(gradient);
}

ColorAnimator* GradientWidget::getCurrentColorAnimator() const
{
    return mCurrentGradientWidget->getCurrentColorAnimator();
}

void GradientWidget::showEvent(QShowEvent* const e)
{
    mCurrentGradientWidget->update();
    QWidget::showEvent(e);
}
