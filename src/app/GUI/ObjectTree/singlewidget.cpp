/*
 * A row takes its height from the shared widget size and keeps its node as a raw pointer beside a
 * weak reference that tells whether the pointer may still be used.
 */
#include "singlewidget.h"

#include "scrollwidgetvisiblepart.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

SingleWidget::SingleWidget(ScrollWidgetVisiblePart* const parent) : QWidget(parent), mParent(parent)
{
    kSizesUI::widget.add(this, [this](const int size) { setFixedHeight(size); });
}

void SingleWidget::setTargetAbstraction(SWT_Abstraction* const abstraction)
{
    mTarget = abstraction;
    mTargetWeak = abstraction ? abstraction->weakSelf() : std::weak_ptr<StdSelfRef>();
}

SWT_Abstraction* SingleWidget::getTargetAbstraction() const
{
    // The raw pointer is not reset when the node goes, so reads must pass this check.
    return mTargetWeak.expired() ? nullptr : mTarget;
}

SingleWidgetTarget* SingleWidget::getTarget() const
{
    const auto abstraction = getTargetAbstraction();
    return abstraction ? abstraction->getTarget() : nullptr;
}
