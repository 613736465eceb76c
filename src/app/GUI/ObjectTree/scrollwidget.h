#ifndef SCROLLWIDGET_H
#define SCROLLWIDGET_H

#include "minimalscrollwidget.h"
#include "swt_rulescollection.h"

#include <QPointer>

#include <memory>

class ScrollWidgetVisiblePart;
class SingleWidgetTarget;
class StdSelfRef;
class SWT_Abstraction;

// A tree list: shows the children of its main target as the core's tree mirror for this
// list's id holds them. Hidden while it has no main target with a mirror.
class ScrollWidget : public MinimalScrollWidget
{
public:
    ScrollWidget(ScrollWidgetVisiblePart* visiblePart, ScrollArea* parent);

    void setMainTarget(SingleWidgetTarget* target);
    SingleWidgetTarget* getMainTarget() const;
    SWT_Abstraction* getMainAbstraction() const;

    void setCurrentRule(SWT_BoxRule rule);
    void setCurrentTarget(SingleWidgetTarget* target, SWT_Target kind);
    void setCurrentSearchText(const QString& text);
    void setCurrentType(SWT_Type type);
    void setAlwaysShowChildren(bool alwaysShow);
    void updateCurrentTarget(SingleWidgetTarget* target, SWT_Target kind);
    int getId() const;
    SWT_RulesCollection getCurrentRulesCollection() const;
    const QList<QWidget*>& rowWidgets() const;
    void repaintVisiblePart();
    ScrollWidgetVisiblePart* visiblePart() const { return mVisiblePart; }
    int contentHeight() const { return mContentHeight; }

    void updateHeight() override;

private:
    void rebindMainAbstraction();

    int mContentHeight = 0;
    QPointer<SingleWidgetTarget> mMainTarget;
    QMetaObject::Connection mMainTargetGone;
    std::weak_ptr<StdSelfRef> mMainAbstractionWeak;
    SWT_Abstraction* mMainAbstraction = nullptr;
    ScrollWidgetVisiblePart* const mVisiblePart;
};

#endif // SCROLLWIDGET_H
