#ifndef SCROLLWIDGETVISIBLEPART_H
#define SCROLLWIDGETVISIBLEPART_H

#include "scrollvisiblepartbase.h"
#include "swt_rulescollection.h"

#include <memory>
#include <vector>

class StdSelfRef;
class SWT_Abstraction;

// The visible part of a tree list: binds its rows to the nodes of the core's tree mirror
// that pass the list's rules, and hands the core the callbacks through which it reports
// changes.
class ScrollWidgetVisiblePart : public ScrollVisiblePartBase
{
public:
    explicit ScrollWidgetVisiblePart(MinimalScrollWidget* list);

    QWidget* createNewSingleWidget() override;
    void updateVisibleWidgetsContent() override;

    int getId() const { return mId; }
    const UpdateFuncs& getUpdateFuncs() const { return mUpdateFuncs; }
    SWT_RulesCollection getCurrentRulesCollection() const { return mCurrentRulesCollection; }
    int filledRowCount() const { return mFilledRowCount; }

    void setCurrentRule(SWT_BoxRule rule);
    void setCurrentType(SWT_Type type);
    void setAlwaysShowChildren(bool alwaysShow);
    void setCurrentSearchText(const QString& text);
    void setCurrentTarget(SingleWidgetTarget* target, SWT_Target kind);
    // only for the kind the list follows
    void updateCurrentTarget(SingleWidgetTarget* target, SWT_Target kind);

    void setMainAbstraction(SWT_Abstraction* abstraction);
    SWT_Abstraction* getMainAbstraction() const;
    // after each height pass over the main node
    void recordChildHeights();

private:
    void setupUpdateFuncs();

    UpdateFuncs mUpdateFuncs;
    const int mId;
    int mFilledRowCount = 0;
    SWT_RulesCollection mCurrentRulesCollection;
    std::weak_ptr<StdSelfRef> mMainAbstractionWeak;
    SWT_Abstraction* mMainAbstraction = nullptr;
    // Where each top-level node's rows end below the first one's top, from the last height
    // pass: a content pass starts at the first node in view instead of stepping over every
    // sibling above it. Unused while the count of nodes differs.
    std::vector<int> mChildEnds;
};

#endif // SCROLLWIDGETVISIBLEPART_H
