#ifndef SINGLEWIDGET_H
#define SINGLEWIDGET_H

#include <QWidget>

#include <memory>

class ScrollWidgetVisiblePart;
class SingleWidgetTarget;
class StdSelfRef;
class SWT_Abstraction;

// One row of a tree list, bound to a node of the core's tree mirror. It holds the node
// weakly: a node the core removes simply stops being shown.
class SingleWidget : public QWidget
{
public:
    explicit SingleWidget(ScrollWidgetVisiblePart* parent);

    // subclasses extend it and call this first; null unbinds
    virtual void setTargetAbstraction(SWT_Abstraction* abstraction);

    SWT_Abstraction* getTargetAbstraction() const;
    SingleWidgetTarget* getTarget() const;
    ScrollWidgetVisiblePart* getParentVisiblePart() const { return mParent; }

private:
    std::weak_ptr<StdSelfRef> mTargetWeak;
    SWT_Abstraction* mTarget = nullptr;
    ScrollWidgetVisiblePart* const mParent;
};

#endif // SINGLEWIDGET_H
