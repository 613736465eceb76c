/*
 * Keeps the flag that marks the event filter as disabled; eventFilter itself hands each event to
 * QMainWindow, and processKeyEvent returns false for every key.
 */
#include "mainwindow.h"

bool MainWindow::processKeyEvent(QKeyEvent*)
{
    return false;
}

bool MainWindow::eventFilter(QObject* const watched, QEvent* const event)
{
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::setCanvasModeByKey(Document&, int)
{
    return false;
}

void MainWindow::disableEventFilter()
{
    mEventFilterDisabled = true;
}

void MainWindow::enableEventFilter()
{
    mEventFilterDisabled = false;
}

void MainWindow::showDimOverlay() {}

void MainWindow::hideDimOverlay() {}

void MainWindow::openWelcomeDialog() {}

void MainWindow::closeWelcomeDialog() {}
