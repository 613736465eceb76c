/*
 * Keeps the tree of rows that one widget shows for its targets, and lays it out in two passes.
 * updateHeight() measures each visible subtree and stores the result, then setAbstractions() walks
 * the same tree and uses those heights to step over what lies above the view, so the height pass
 * has to come first with the same rules and row height. Parents own their children through shared
 * pointers, while children point back without owning. Changes to the child list only mark
 * positions as outdated; getIdInParent() numbers them again on demand.
 */
#include "swt_abstraction.h"

#include "singlewidgettarget.h"

SWT_Abstraction::SWT_Abstraction(SingleWidgetTarget* target, const UpdateFuncs& updateFuncs,
                                 int widgetId)
    : mWidgetId(widgetId), mUpdateFuncs(updateFuncs), mTarget(target)
{
}

SWT_Abstraction::~SWT_Abstraction() = default;

// The raw pointer cannot tell that the parent was destroyed, so the weak one beside it is asked
// first.
SWT_Abstraction* SWT_Abstraction::getParent() const
{
    if (mParentWeak.expired())
        return nullptr;
    return mParent;
}

void SWT_Abstraction::setContentVisible(bool visible)
{
    mContentExpanded = visible;
    afterContentVisibilityChanged();
}

void SWT_Abstraction::afterContentVisibilityChanged()
{
    if (mUpdateFuncs.fUpdateParentHeight)
        mUpdateFuncs.fUpdateParentHeight();
    if (mUpdateFuncs.fUpdateVisibleWidgetsContent)
        mUpdateFuncs.fUpdateVisibleWidgetsContent();
}

void SWT_Abstraction::scheduleContentUpdate(SWT_BoxRule rule)
{
    if (mUpdateFuncs.fContentUpdateIfIsCurrentRule)
        mUpdateFuncs.fContentUpdateIfIsCurrentRule(rule);
}

void SWT_Abstraction::scheduleSearchContentUpdate()
{
    if (mUpdateFuncs.fContentUpdateIfSearchNotEmpty)
        mUpdateFuncs.fContentUpdateIfSearchNotEmpty();
}

void SWT_Abstraction::callWidgetsAndHeightUpdate() const
{
    if (mUpdateFuncs.fUpdateVisibleWidgetsContent)
        mUpdateFuncs.fUpdateVisibleWidgetsContent();
    if (mUpdateFuncs.fUpdateParentHeight)
        mUpdateFuncs.fUpdateParentHeight();
}

void SWT_Abstraction::addChild(SingleWidgetTarget* target)
{
    addChildAt(target, mChildren.count());
}

void SWT_Abstraction::addChildAt(SingleWidgetTarget* target, int index)
{
    // The child's node is made for the same widget id and shares this node's update functions, so
    // changes deeper in the tree reach the same widget.
    const auto abs = target->SWT_abstractionForWidget(mUpdateFuncs, mWidgetId);
    addChildAbstractionAt(abs->ref<SWT_Abstraction>(), index);
}

void SWT_Abstraction::addChildAbstraction(const std::shared_ptr<SWT_Abstraction>& abs)
{
    addChildAbstractionAt(abs, mChildren.count());
}

void SWT_Abstraction::addChildAbstractionAt(const std::shared_ptr<SWT_Abstraction>& abs, int index)
{
    // The index is not clamped here, so it must lie from 0 to the child count.
    mChildren.insert(index, abs);
    abs->mParent = this;
    abs->mParentWeak = ref<SWT_Abstraction>();
    updateChildrenIds(index, mChildren.count() - 1);
    callWidgetsAndHeightUpdate();
}

// With 3 children numbered, removing the one at 1 leaves only id 0 as known; a child beyond the
// numbered ones leaves the count as it is.
void SWT_Abstraction::removeChild(const std::shared_ptr<SWT_Abstraction>& abs)
{
    // its id is right, or it lies where the ids are numbered again anyway
    const int oldId = qMin(abs->mIdInParent, mChildIdsKnown);
    if (mChildren.removeOne(abs)) {
        // A child that was already added to another node keeps its new parent links.
        if (abs->getParent() == this) {
            abs->mParent = nullptr;
            abs->mParentWeak.reset();
        }
    }
    updateChildrenIds(qMax(0, oldId), mChildren.count() - 1);
    callWidgetsAndHeightUpdate();
}

void SWT_Abstraction::removeChild(const SingleWidgetTarget* target)
{
    const auto abs = getChildAbsFor(target);
    if (!abs)
        return;
    removeChild(abs->ref<SWT_Abstraction>());
}

void SWT_Abstraction::moveChildTo(SingleWidgetTarget* target, int index)
{
    const auto abs = getChildAbsFor(target);
    if (!abs)
        return;
    int from = -1;
    for (int i = 0; i < mChildren.count(); i++) {
        if (mChildren.at(i).get() == abs) {
            from = i;
            break;
        }
    }
    if (from == -1)
        return;
    // The index is clamped to the existing positions: with 3 children, 9 becomes 2.
    const int to = qBound(0, index, mChildren.count() - 1);
    mChildren.move(from, to);
    // Children before both positions have not shifted, so their ids stay valid.
    updateChildrenIds(qMin(from, to), qMax(from, to));
    callWidgetsAndHeightUpdate();
}

SWT_Abstraction* SWT_Abstraction::getChildAbsFor(const SingleWidgetTarget* target) const
{
    for (const auto& child : mChildren) {
        if (child->mTarget == target)
            return child.get();
    }
    return nullptr;
}

// mChildIdsKnown counts the leading children whose ids are right, and it can only shrink here: 5
// known and a change at 2 leaves 2, a change at 7 leaves 5. The end of the range is ignored, as
// everything after the change is numbered again.
void SWT_Abstraction::updateChildrenIds(const int from, int) const
{
    mChildIdsKnown = qMax(0, qMin(mChildIdsKnown, from));
}

int SWT_Abstraction::getIdInParent() const
{
    if (mParent) {
        const auto& siblings = mParent->mChildren;
        // The loop counter is a reference to the parent's count, so numbering resumes where it
        // stopped and a run of insertions costs one pass at the next query.
        for (int& i = mParent->mChildIdsKnown; i < siblings.count(); i++)
            siblings.at(i)->mIdInParent = i;
    }
    return mIdInParent;
}

void SWT_Abstraction::removeAlongWithAllChildren_k()
{
    // The copy keeps the children alive and the loop steady even if mChildren changes during the
    // recursion.
    const auto children = mChildren;
    for (const auto& child : children)
        child->removeAlongWithAllChildren_k();
    mChildren.clear();
    // may destroy this node
    mTarget->SWT_removeAbstractionForWidget(mWidgetId);
}

bool SWT_Abstraction::showsRow(const SWT_RulesCollection& rules, bool parentSatisfies,
                               bool parentMainTarget) const
{
    return !mIsMainTarget && mTarget->SWT_shouldBeVisible(rules, parentSatisfies, parentMainTarget);
}

// Returns the height of the whole subtree, 0 for a hidden target. An expanded row with two
// childless rows below it, at row height 20, gives 20 + 20 + 20 = 60.
int SWT_Abstraction::updateHeight(const SWT_RulesCollection& rules, bool parentSatisfies,
                                  bool parentMainTarget, int rowHeight)
{
    mHeight = 0;
    if (!mTarget->SWT_isVisible())
        return 0;
    const bool satisfies = mTarget->SWT_shouldBeVisible(rules, parentSatisfies, parentMainTarget);
    if (satisfies && !mIsMainTarget)
        mHeight += rowHeight;
    // A main target has no row of its own and always passes true down; any other node does so only
    // when it satisfies the rules and is expanded.
    const bool childrenSatisfy = satisfies ? (mContentExpanded || mIsMainTarget) : mIsMainTarget;
    for (const auto& child : mChildren) {
        mHeight += child->updateHeight(rules, childrenSatisfy, mIsMainTarget, rowHeight);
    }
    return mHeight;
}

// y is shared by the whole walk and is the top of the next row, while x is a copy, so the indent
// ends with the subtree. Returning true stops the walk in all callers, since later rows lie even
// lower.
bool SWT_Abstraction::setAbstractions(int minY, int maxY, int& y, int x, int rowHeight,
                                      const std::function<void(SWT_Abstraction*, int)>& setter,
                                      const SWT_RulesCollection& rules, bool parentSatisfies,
                                      bool parentMainTarget)
{
    if (!mTarget->SWT_isVisible())
        return false;
    if (y > maxY)
        return true;
    // A subtree wholly above the view is stepped over by the height of the last height pass,
    // so that scrolling costs the rows shown, not the rows above them.
    if (mHeight > 0 && y + mHeight - rowHeight <= minY) {
        // y + mHeight - rowHeight is the top of the subtree's last row. At y 0, height 60, row
        // height 20 and minY 40 that is 40, so the subtree is skipped and y becomes 60; with minY
        // 39 it is walked and the row at 40 is set.
        y += mHeight;
        return false;
    }
    const bool satisfies = mTarget->SWT_shouldBeVisible(rules, parentSatisfies, parentMainTarget);
    if (satisfies && !mIsMainTarget) {
        // A row at or above minY is not set but still moves y on, which keeps the rows after it in
        // place.
        if (y > minY)
            setter(this, x);
        x += rowHeight;
        y += rowHeight;
    }
    const bool childrenSatisfy = satisfies ? (mContentExpanded || mIsMainTarget) : mIsMainTarget;
    for (const auto& child : mChildren) {
        if (child->setAbstractions(minY, maxY, y, x, rowHeight, setter, rules, childrenSatisfy,
                                   mIsMainTarget))
            return true;
    }
    return false;
}
