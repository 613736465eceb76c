/*
 * Builds a row of QActionButtons. The overloads that take a title, a text or an icon create the
 * menu or action first and pass it to the overload that adds the button. Objects created here are
 * children of the bar and go with it; a menu or action passed in is not reparented here.
 */
#include "fakemenubar.h"

#include "GUI/qactionbutton.h"
#include "sizesetter.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>

FakeMenuBar::FakeMenuBar(QWidget* const parent) : QWidget(parent)
{
    setObjectName("menuBarWidget");
    kSizesUI::widget.add(this, [this](const int size) { setFixedHeight(size); });
    const auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mRow = new QHBoxLayout;
    mRow->setContentsMargins(0, 0, 0, 0);
    mRow->setSpacing(0);
    // Keeps the row at its own width on the left instead of stretching the buttons across the bar.
    mRow->setAlignment(Qt::AlignLeft);
    layout->addLayout(mRow);
}

void FakeMenuBar::addMenu(QMenu* const menu)
{
    const auto button = new QActionButton(this);
    button->setAction(menu->menuAction());
    button->setMenu(menu);
    mRow->addWidget(button);
}

QMenu* FakeMenuBar::addMenu(const QString& title)
{
    const auto menu = new QMenu(title, this);
    addMenu(menu);
    return menu;
}

QMenu* FakeMenuBar::addMenu(const QIcon& icon, const QString& iconText)
{
    const auto menu = new QMenu(this);
    menu->setIcon(icon);
    menu->menuAction()->setIconText(iconText);
    addMenu(menu);
    return menu;
}

// Hides QWidget::addAction and does not call it, so this function does not enter the action in the
// bar's own actions() list.
void FakeMenuBar::addAction(QAction* const action)
{
    const auto button = new QActionButton(this);
    button->setAction(action);
    mRow->addWidget(button);
}

QAction* FakeMenuBar::addAction(const QString& text)
{
    const auto action = new QAction(text, this);
    addAction(action);
    return action;
}

QAction* FakeMenuBar::addAction(const QIcon& icon, const QString& iconText)
{
    const auto action = new QAction(icon, iconText, this);
    addAction(action);
    return action;
}

void FakeMenuBar::addSeparator()
{
    const auto line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    mRow->addWidget(line);
}
