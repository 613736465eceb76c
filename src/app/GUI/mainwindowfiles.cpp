/*
 * Closes the project and composes the window title from the document's path and the changed flag.
 */
#include "mainwindow.h"

#include "document.h"

void MainWindow::openFile(const QString&) {}

void MainWindow::openFileDialog() {}

void MainWindow::revert() {}

void MainWindow::save() {}

void MainWindow::saveFile(const QString&, bool) {}

void MainWindow::saveFileAs(bool) {}

void MainWindow::saveBackup() {}

bool MainWindow::askForSaving()
{
    return true;
}

bool MainWindow::closeProject()
{
    // Must come before clearAll, which discards the project.
    if (!askForSaving())
        return false;
    clearAll();
    return true;
}

void MainWindow::addRecentFile(const QString&) {}

void MainWindow::updateRecentMenu() {}

void MainWindow::updateTitle()
{
    const QString& path = mDocument.getPath();
    // Keeps what follows the last slash, so "a/b.kl" gives "b.kl"; without a slash the index is -1
    // and the whole path stays.
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    setWindowTitle(name + (mChangedSinceSaving ? "*" : "") + " - kelo");
}

void MainWindow::loadKLFile(const QString&) {}

void MainWindow::loadXklFile(const QString&) {}

void MainWindow::saveToFile(const QString&) {}

void MainWindow::saveToFileXKL(const QString&) {}

void MainWindow::importFile() {}

void MainWindow::linkFile() {}

void MainWindow::importImageSequence() {}
