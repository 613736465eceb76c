/*
 * Builds a leaf pane and turns its corner buttons into changes of the layout tree. The top row
 * holds a menu bar and the corner menu, with the central widget below it. A split puts a new split
 * node where the pane was and then moves the pane into it beside a fresh one, while closing is
 * left to the parent node. Both work through parentNode(), so it must be current when a button is
 * used.
 */
#include "widgetwrappernode.h"

#include "Private/ksettings.h"
#include "widgetstacknode.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

WidgetWrapperCornerMenu::WidgetWrapperCornerMenu() : FakeMenuBar(nullptr)
{
    const QString dir = kSettings::sIconsDir();
    mSplitV = addAction(QIcon(dir + "/split_v.png"), "Split Vertically");
    mSplitH = addAction(QIcon(dir + "/split_h.png"), "Split Horizontally");
    mClose = addAction(QIcon(dir + "/close.png"), "Close");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StackWrapperMenu::StackWrapperMenu() : FakeMenuBar(nullptr)
{
    setStyleSheet("QMenuBar#cornerMenuBar::item { padding-top: 1px; margin-bottom: 2px; }");
    // Minimum lets the bar grow, so it takes the width that the fixed corner menu leaves.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

WidgetWrapperNode::WidgetWrapperNode(const WidgetCreator& creator)
    : WrapperNode(WRAPPER_NODE_WIDGET, creator), mCornerMenu(new WidgetWrapperCornerMenu),
      mMenuLayout(new QHBoxLayout), mMainLayout(new QVBoxLayout(this))
{
    mCornerMenu->setParent(this);
    connect(mCornerMenu->splitVAction(), &QAction::triggered, this,
            &WidgetWrapperNode::splitVertically);
    connect(mCornerMenu->splitHAction(), &QAction::triggered, this,
            &WidgetWrapperNode::splitHorizontally);
    connect(mCornerMenu->closeAction(), &QAction::triggered, this, &WidgetWrapperNode::closeNode);
    mMainLayout->setSpacing(0);
    mMainLayout->setContentsMargins(0, 0, 0, 0);
    mMenuLayout->setSpacing(0);
    mMenuLayout->setContentsMargins(0, 0, 0, 0);
    mMenuLayout->addWidget(mCornerMenu);
    mMainLayout->addLayout(mMenuLayout);
}

void WidgetWrapperNode::setMenuBar(QWidget* const menuBar)
{
    // The old bar is deleted before the new one is used, so the two must not be the same widget.
    delete mMenuBar;
    mMenuBar = menuBar;
    // the corner menu goes behind the new bar, so that it stays at the right end
    mMenuLayout->removeWidget(mCornerMenu);
    mMenuLayout->addWidget(menuBar);
    mMenuLayout->addWidget(mCornerMenu);
}

void WidgetWrapperNode::setCentralWidget(QWidget* const widget)
{
    delete mCentralWidget;
    mCentralWidget = widget;
    mMainLayout->addWidget(widget);
    widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

void WidgetWrapperNode::splitVertically()
{
    split(new VWidgetStackNode(creator()));
}

void WidgetWrapperNode::splitHorizontally()
{
    split(new HWidgetStackNode(creator()));
}

void WidgetWrapperNode::split(SplitWrapperNode* const split)
{
    // the corner menu is reachable only on a pane inside a tree
    Q_ASSERT(parentNode());
    // The new pane is made before the tree is touched. The split then takes this pane's place,
    // after which setChildren can put the pane inside it: A becomes a split of A and the new pane,
    // half each.
    WrapperNode* const newPane = creator()(nullptr);
    parentNode()->replaceChild(this, split);
    split->setChildren(this, newPane);
}

void WidgetWrapperNode::closeNode()
{
    if (parentNode())
        parentNode()->closeChild(this);
}
