/*
 * Mirrors an action on a push button. setAction drops the connections to the former action, copies
 * the new one's state and connects again, so changes flow to the button and clicks to the action.
 */
#include "qactionbutton.h"

#include "sizesetter.h"

#include <QAction>

QActionButton::QActionButton(QWidget* const parent) : QPushButton(parent)
{
    // one pixel lower than the bar that holds it
    kSizesUI::widget.add(this, [this](const int size) { setFixedHeight(size - 1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setObjectName("QActionButton");
    setStyleSheet("QPushButton::menu-indicator { width:0px; }");
}

void QActionButton::setAction(QAction* const action)
{
    if (action == mAction)
        return;
    // On the first call both are default connections, and disconnecting those does nothing.
    disconnect(mChangedConn);
    disconnect(mClickedConn);
    mAction = action;
    // With null the button keeps its last look, but a click reaches no action.
    if (!action)
        return;
    updateButtonStatusFromAction();
    mChangedConn =
        connect(action, &QAction::changed, this, &QActionButton::updateButtonStatusFromAction);
    mClickedConn = connect(this, &QPushButton::clicked, action,
                           [action]() { action->activate(QAction::Trigger); });
}

void QActionButton::updateButtonStatusFromAction()
{
    if (!mAction)
        return;
    const QIcon icon = mAction->icon();
    if (icon.isNull()) {
        setIcon(QIcon());
        setText(mAction->text());
    } else {
        setText(QString());
        setIcon(icon);
    }
    setStatusTip(mAction->statusTip());
    setToolTip(mAction->toolTip());
    setEnabled(mAction->isEnabled());
    // Must precede setChecked, which has no effect on a button that is not checkable.
    setCheckable(mAction->isCheckable());
    setChecked(mAction->isChecked());
}
