#ifndef WIDGETWRAPPERNODE_H
#define WIDGETWRAPPERNODE_H

#include "GUI/fakemenubar.h"
#include "wrappernode.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class SplitWrapperNode;

// The three buttons at the right end of a pane's top row.
class WidgetWrapperCornerMenu : public FakeMenuBar
{
    Q_OBJECT
public:
    WidgetWrapperCornerMenu();

    QAction* splitVAction() const { return mSplitV; }
    QAction* splitHAction() const { return mSplitH; }
    QAction* closeAction() const { return mClose; }

private:
    QAction* mSplitV;
    QAction* mSplitH;
    QAction* mClose;
};

// A pane's own menu bar, taking the free width of the top row.
class StackWrapperMenu : public FakeMenuBar
{
    Q_OBJECT
public:
    StackWrapperMenu();
};

// A leaf pane: a viewer under a top row of its menu bar and its corner menu.
class WidgetWrapperNode : public QWidget, public WrapperNode
{
    Q_OBJECT
public:
    explicit WidgetWrapperNode(const WidgetCreator& creator);

    void setMenuBar(QWidget* menuBar);
    void setCentralWidget(QWidget* widget);
    QWidget* menuBar() const { return mMenuBar; }
    QWidget* centralWidget() const { return mCentralWidget; }
    WidgetWrapperCornerMenu* cornerMenu() const { return mCornerMenu; }

    // replace this pane by a split of it and a new empty pane of the same side
    void splitVertically();
    void splitHorizontally();
    // asks the parent to close this pane; the only pane of a side stays
    void closeNode();

    QWidget* widget() override { return this; }

private:
    void split(SplitWrapperNode* split);

    WidgetWrapperCornerMenu* const mCornerMenu;
    QWidget* mMenuBar = nullptr;
    QWidget* mCentralWidget = nullptr;
    QHBoxLayout* const mMenuLayout;
    QVBoxLayout* const mMainLayout;
};

#endif // WIDGETWRAPPERNODE_H
