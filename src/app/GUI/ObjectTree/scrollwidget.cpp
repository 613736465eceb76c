/*
 * Ties a tree list to its main target. The target's mirror node for this list's id is looked up,
 * marked as the main node and handed to the visible part, and the list's height is then computed
 * from it. The rule setters only forward to the visible part, which stores the rules and calls
 * back into updateHeight.
 */
#include "scrollwidget.h"

#include "GUI/scrollarea.h"
#include "scrollvisiblepartbase.h"
#include "scrollwidgetvisiblepart.h"
#include "singlewidgettarget.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

#include <algorithm>

ScrollWidget::ScrollWidget(ScrollWidgetVisiblePart* const visiblePart, ScrollArea* const parent)
    : MinimalScrollWidget(visiblePart, parent), mVisiblePart(visiblePart)
{
    // The content height is kept apart from the widget's height, so the list can shrink again with
    // its area: content of 300 gives a height of 500 in an area of 500, and 400 once the area is
    // 400.
    connect(parent, &ScrollArea::heightChanged, this,
            [this](const int areaHeight) { setFixedHeight(std::max(mContentHeight, areaHeight)); });
    connect(&kSizesUI::widget, &SizeSetter::sizeChanged, this, [this]() { updateHeight(); });
}

SingleWidgetTarget* ScrollWidget::getMainTarget() const
{
    return mMainTarget;
}

SWT_Abstraction* ScrollWidget::getMainAbstraction() const
{
    return mMainAbstractionWeak.expired() ? nullptr : mMainAbstraction;
}

void ScrollWidget::setMainTarget(SingleWidgetTarget* const target)
{
    mMainTarget = target;
    // Without this the previous target's end would still plan updates here.
    disconnect(mMainTargetGone);
    // the core reports nothing when the target goes: hide on the next posted update
    if (target)
        mMainTargetGone = connect(target, &QObject::destroyed, mVisiblePart,
                                  &ScrollVisiblePartBase::planFullUpdate);
    rebindMainAbstraction();
}

void ScrollWidget::rebindMainAbstraction()
{
    // The old mark goes before the new one is set, so that if both are the same node it ends up
    // marked.
    if (SWT_Abstraction* const old = getMainAbstraction())
        old->setIsMainTarget(false);
    SWT_Abstraction* const abstraction =
        mMainTarget ? mMainTarget->SWT_getAbstractionForWidget(getId()) : nullptr;
    mMainAbstraction = abstraction;
    mMainAbstractionWeak = abstraction ? abstraction->weakSelf() : std::weak_ptr<StdSelfRef>();
    if (abstraction)
        abstraction->setIsMainTarget(true);
    // Must come before the height pass, which has the visible part record the child heights of its
    // own main node.
    mVisiblePart->setMainAbstraction(abstraction);
    updateHeight();
}

void ScrollWidget::updateHeight()
{
    SWT_Abstraction* const main = getMainAbstraction();
    if (!main)
        return hide();
    const int h = kSizesUI::widget.get();
    // A row and a half is added to the node's height, so rows of 20 add 30. The visible part
    // starts its first row half a row down.
    mContentHeight = main->updateHeight(getCurrentRulesCollection(), false, false, h) + (3 * h) / 2;
    mVisiblePart->recordChildHeights();
    setFixedHeight(std::max(mContentHeight, parentAreaHeight()));
    if (isHidden())
        show();
}

void ScrollWidget::setCurrentRule(const SWT_BoxRule rule)
{
    mVisiblePart->setCurrentRule(rule);
}

void ScrollWidget::setCurrentTarget(SingleWidgetTarget* const target, const SWT_Target kind)
{
    mVisiblePart->setCurrentTarget(target, kind);
}

void ScrollWidget::setCurrentSearchText(const QString& text)
{
    mVisiblePart->setCurrentSearchText(text);
}

void ScrollWidget::setCurrentType(const SWT_Type type)
{
    mVisiblePart->setCurrentType(type);
}

void ScrollWidget::setAlwaysShowChildren(const bool alwaysShow)
{
    mVisiblePart->setAlwaysShowChildren(alwaysShow);
}

void ScrollWidget::updateCurrentTarget(SingleWidgetTarget* const target, const SWT_Target kind)
{
    mVisiblePart->updateCurrentTarget(target, kind);
}

int ScrollWidget::getId() const
{
    return mVisiblePart->getId();
}

SWT_RulesCollection ScrollWidget::getCurrentRulesCollection() const
{
    return mVisiblePart->getCurrentRulesCollection();
}

const QList<QWidget*>& ScrollWidget::rowWidgets() const
{
    return mVisiblePart->rows();
}

void ScrollWidget::repaintVisiblePart()
{
    mVisiblePart->update();
}
