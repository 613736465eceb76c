/*
 * Turns a walk over the mirror tree into row bindings and keeps the rules that decide which nodes
 * pass. A rule setter stores its value, then runs a height pass and a content pass at once. The
 * callbacks made for the core mostly plan a posted update instead. The height pass records where
 * the top-level children end, and the content pass uses these ends to start near the visible top.
 */
#include "scrollwidgetvisiblepart.h"

#include "scrollwidget.h"
#include "singlewidget.h"
#include "singlewidgettarget.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

#include <QPointer>
#include <algorithm>

// never reused, so a removed list's mirror can never be mistaken for a new one's
static int gNextVisiblePartId = 0;

ScrollWidgetVisiblePart::ScrollWidgetVisiblePart(MinimalScrollWidget* const list)
    : ScrollVisiblePartBase(list), mId(gNextVisiblePartId++)
{
    setupUpdateFuncs();
}

QWidget* ScrollWidgetVisiblePart::createNewSingleWidget()
{
    return new SingleWidget(this);
}

// The cast is unchecked: setting a target needs the list given to the constructor to be a
// ScrollWidget.
static ScrollWidget* scrollWidgetOf(ScrollVisiblePartBase* const part)
{
    return static_cast<ScrollWidget*>(part->parentList());
}

void ScrollWidgetVisiblePart::setCurrentRule(const SWT_BoxRule rule)
{
    mCurrentRulesCollection.fRule = rule;
    refreshHeightAndContent();
}

void ScrollWidgetVisiblePart::setCurrentType(const SWT_Type type)
{
    mCurrentRulesCollection.fType = type;
    refreshHeightAndContent();
}

void ScrollWidgetVisiblePart::setAlwaysShowChildren(const bool alwaysShow)
{
    mCurrentRulesCollection.fAlwaysShowChildren = alwaysShow;
    refreshHeightAndContent();
}

void ScrollWidgetVisiblePart::setCurrentSearchText(const QString& text)
{
    mCurrentRulesCollection.fSearchString = text;
    refreshHeightAndContent();
}

void ScrollWidgetVisiblePart::setCurrentTarget(SingleWidgetTarget* const target,
                                               const SWT_Target kind)
{
    // Stored first, because setMainTarget already runs a height pass that reads these rules.
    mCurrentRulesCollection.fTarget = kind;
    scrollWidgetOf(this)->setMainTarget(target);
    refreshHeightAndContent();
}

void ScrollWidgetVisiblePart::updateCurrentTarget(SingleWidgetTarget* const target,
                                                  const SWT_Target kind)
{
    if (kind != mCurrentRulesCollection.fTarget)
        return;
    scrollWidgetOf(this)->setMainTarget(target);
    refreshHeightAndContent();
}

void ScrollWidgetVisiblePart::setMainAbstraction(SWT_Abstraction* const abstraction)
{
    mMainAbstraction = abstraction;
    mMainAbstractionWeak = abstraction ? abstraction->weakSelf() : std::weak_ptr<StdSelfRef>();
    // Ends of the old node's children would pass the count check if the new node had as many
    // children, and the walk would start at the wrong place. Empty ends lead to a full walk until
    // the next height pass.
    mChildEnds.clear();
    planContentUpdate();
}

SWT_Abstraction* ScrollWidgetVisiblePart::getMainAbstraction() const
{
    return mMainAbstractionWeak.expired() ? nullptr : mMainAbstraction;
}

void ScrollWidgetVisiblePart::updateVisibleWidgetsContent()
{
    const QList<QWidget*>& rowList = rows();
    SWT_Abstraction* const main = getMainAbstraction();
    if (!main) {
        for (QWidget* const row : rowList)
            row->hide();
        mFilledRowCount = 0;
        return;
    }
    const int h = kSizesUI::widget.get();
    int counter = 0;
    int y = h / 2;
    const auto setter = [&counter, &rowList](SWT_Abstraction* const abstraction, const int x) {
        // the walk may offer one row more than there are
        if (counter >= rowList.count())
            return;
        const auto row = static_cast<SingleWidget*>(rowList.at(counter++));
        row->setTargetAbstraction(abstraction);
        // The right edge is taken before the move, so an indent narrows the row instead of pushing
        // it out: a row at 0 of width 300 moved to 40 becomes 260 wide.
        const int right = row->x() + row->width();
        row->move(x, row->y());
        row->setFixedWidth(right - x);
        row->setVisible(abstraction);
    };
    const int minY = getVisibleTop();
    const int maxY = getVisibleTop() + getVisibleHeight() + h / 2;
    const auto& children = main->getChildren();
    // The full walk from the main node serves when the recorded ends don't match its children, as
    // after a child was added but before the next height pass.
    if (!main->isMainTarget() || mChildEnds.size() != size_t(children.count())) {
        main->setAbstractions(minY, maxY, y, 0, h, setter, mCurrentRulesCollection, true, false);
    } else if (main->getTarget()->SWT_isVisible()) {
        // The main node has no row and lets all its children show: the walk starts at the
        // first child whose last row is below the top, as the core steps over those above.
        const auto above = std::upper_bound(mChildEnds.begin(), mChildEnds.end(), minY - y + h);
        // With rows of 20, y is 10. A top of 100 looks for the first end above 100 - 10 + 20 =
        // 110; ends of 40, 80 and 160 give i = 2, and y becomes 10 + 80 = 90, where that child
        // begins.
        int i = int(above - mChildEnds.begin());
        if (i > 0)
            y += mChildEnds[size_t(i - 1)];
        for (; i < children.count(); i++) {
            if (children.at(i)->setAbstractions(minY, maxY, y, 0, h, setter,
                                                mCurrentRulesCollection, true, true))
                break;
        }
    }
    mFilledRowCount = counter;
    // Rows left over are hidden but keep their last binding, so the filled count tells which rows
    // are in use.
    for (int i = counter; i < rowList.count(); i++)
        rowList.at(i)->hide();
}

void ScrollWidgetVisiblePart::recordChildHeights()
{
    mChildEnds.clear();
    SWT_Abstraction* const main = getMainAbstraction();
    if (!main)
        return;
    mChildEnds.reserve(size_t(main->getChildren().count()));
    // A running sum: child heights of 20, 0 and 60 give ends of 20, 20 and 80. The binary search
    // in the content pass relies on the ends not decreasing.
    int end = 0;
    for (const auto& child : main->getChildren()) {
        end += child->getHeight();
        mChildEnds.push_back(end);
    }
}

void ScrollWidgetVisiblePart::setupUpdateFuncs()
{
    // A callback may be called after this part is gone; the guarded pointer is then null and the
    // call does nothing.
    const QPointer<ScrollWidgetVisiblePart> self = this;
    mUpdateFuncs.fContentUpdateIfIsCurrentRule = [self](const SWT_BoxRule rule) {
        if (self && self->mCurrentRulesCollection.fRule == rule)
            self->planFullUpdate();
    };
    // Rebinds at once, while the other callbacks only plan an update.
    mUpdateFuncs.fContentUpdateIfIsCurrentTarget = [self](SingleWidgetTarget* const target,
                                                          const SWT_Target kind) {
        if (self)
            self->updateCurrentTarget(target, kind);
    };
    mUpdateFuncs.fContentUpdateIfSearchNotEmpty = [self]() {
        if (self && !self->mCurrentRulesCollection.fSearchString.isEmpty())
            self->planFullUpdate();
    };
    mUpdateFuncs.fUpdateParentHeight = [self]() {
        if (self)
            self->planHeightUpdate();
    };
    mUpdateFuncs.fUpdateVisibleWidgetsContent = [self]() {
        if (self)
            self->planContentUpdate();
    };
}
