/*
 * Mirrors a tree of targets for one view: each node points at its target, shares ownership of its
 * child nodes and refers back to its parent without owning it. Filter rules and the parent's state
 * come down as arguments of updateHeight and setAbstractions, while the UpdateFuncs callbacks lead
 * from a node back to the view. Positions among siblings are cached, so a change in the order of
 * children must also lower the mark up to which the ids are known.
 */
#ifndef SWT_ABSTRACTION_H
#define SWT_ABSTRACTION_H

#include "smartPointers/stdselfref.h"
#include "swt_rulescollection.h"

#include <QList>

class SingleWidgetTarget;

// One node of a tree view's mirror of the target tree.
class SWT_Abstraction : public StdSelfRef
{
public:
    SWT_Abstraction(SingleWidgetTarget* target, const UpdateFuncs& updateFuncs, int widgetId);
    ~SWT_Abstraction() override;

    SingleWidgetTarget* getTarget() const { return mTarget; }
    int getWidgetId() const { return mWidgetId; }
    // numbered when asked: a parent that takes many children at its top would renumber
    // all of them for each
    int getIdInParent() const;
    // Writes the cached position alone; the parent's child list keeps its order.
    void setIdInParent(int id) { mIdInParent = id; }
    SWT_Abstraction* getParent() const;
    int getHeight() const { return mHeight; }

    bool isMainTarget() const { return mIsMainTarget; }
    void setIsMainTarget(bool main) { mIsMainTarget = main; }

    bool contentVisible() const { return mContentExpanded; }
    void setContentVisible(bool visible);
    void switchContentVisible() { setContentVisible(!mContentExpanded); }
    void afterContentVisibilityChanged();

    void scheduleContentUpdate(SWT_BoxRule rule);
    void scheduleSearchContentUpdate();

    void addChild(SingleWidgetTarget* target);
    void addChildAt(SingleWidgetTarget* target, int index);
    void addChildAbstraction(const std::shared_ptr<SWT_Abstraction>& abs);
    void addChildAbstractionAt(const std::shared_ptr<SWT_Abstraction>& abs, int index);
    void removeChild(const std::shared_ptr<SWT_Abstraction>& abs);
    void removeChild(const SingleWidgetTarget* target);
    void moveChildTo(SingleWidgetTarget* target, int index);
    SWT_Abstraction* getChildAbsFor(const SingleWidgetTarget* target) const;
    // Refers to the live list, so copy it before a loop that adds or removes children.
    const QList<std::shared_ptr<SWT_Abstraction>>& getChildren() const { return mChildren; }
    // the ids from `from` on are numbered again when next asked for
    void updateChildrenIds(int from, int to) const;

    void removeAlongWithAllChildren_k();

    // The two parent flags describe the node above, so a walk has to settle the parent before its
    // children.
    int updateHeight(const SWT_RulesCollection& rules, bool parentSatisfies, bool parentMainTarget,
                     int rowHeight);
    // y is taken by reference, so the calls of one walk share a running position, while x stays
    // local to each call.
    bool setAbstractions(int minY, int maxY, int& y, int x, int rowHeight,
                         const std::function<void(SWT_Abstraction*, int)>& setter,
                         const SWT_RulesCollection& rules, bool parentSatisfies,
                         bool parentMainTarget);

private:
    bool showsRow(const SWT_RulesCollection& rules, bool parentSatisfies,
                  bool parentMainTarget) const;
    void callWidgetsAndHeightUpdate() const;

    bool mIsMainTarget = false;
    bool mContentExpanded = false;
    int mHeight = 0;
    const int mWidgetId;
    const UpdateFuncs mUpdateFuncs;
    // Not owned, and fixed for the life of the node.
    SingleWidgetTarget* const mTarget;
    QList<std::shared_ptr<SWT_Abstraction>> mChildren;
    // the children before this index hold their index as their id
    mutable int mChildIdsKnown = 0;
    // Stays -1 until a number is assigned. It is mutable because getIdInParent is const yet may
    // have to number children first.
    mutable int mIdInParent = -1;
    // Weak, since the parent holds this node by shared_ptr and a strong link back would form a
    // cycle that is never freed.
    std::weak_ptr<SWT_Abstraction> mParentWeak;
    SWT_Abstraction* mParent = nullptr;
};

#endif // SWT_ABSTRACTION_H
