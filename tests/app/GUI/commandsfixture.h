#ifndef COMMANDSFIXTURE_H
#define COMMANDSFIXTURE_H

#include "GUI/keyfocustarget.h"
#include "mainwindowfixture.h"

#include <QEvent>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

class QAction;

namespace kelotest {

// A view that takes the keys it is told to and records every key press it is offered.
class RecordingTarget : public QWidget, public KeyFocusTarget
{
public:
    using QWidget::QWidget;

    QList<int> uses;
    // key and modifiers of each press offered, modifier keys left out
    QList<QPair<int, int>> pressed;
    // the event type each of them came as: a shortcut override or a key press
    QList<QEvent::Type> stages;

    void KFT_setFocus() override {}
    void KFT_clearFocus() override {}

protected:
    bool KFT_keyPressEvent(QKeyEvent* event) override;
};

// The main window's commands: its menu entries by their texts and views that record keys.
class CommandsTest : public MainWindowTest
{
protected:
    // an entry of the menu bar by the texts leading to it, e.g. {"View", "Docks", "Align"}
    QAction* menuEntry(const QStringList& path) const;
    // a small visible view inside the window, deleted with it
    RecordingTarget* addTarget();
};

} // namespace kelotest

#endif // COMMANDSFIXTURE_H
