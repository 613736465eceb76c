/*
 * Creates menu entries that run a member function of the window.
 */
#include "mainwindow.h"

#include <QAction>
#include <QMenu>

void MainWindow::setupMenuBar() {}

QAction* MainWindow::addMenuEntry(QMenu* const menu, const QString& text,
                                  MainWindow* const receiver, void (MainWindow::*const operation)(),
                                  const QKeySequence& shortcut)
{
    // The menu owns the entry. A click and the shortcut both arrive as triggered, so one
    // connection serves both.
    const auto entry = menu->addAction(text);
    entry->setShortcut(shortcut);
    connect(entry, &QAction::triggered, receiver, operation);
    return entry;
}

void MainWindow::newProject() {}

void MainWindow::exportSvg() {}

void MainWindow::addSceneToRenderQueue() {}
