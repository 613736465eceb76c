/*
 * The window's tool bar and canvas mode hooks, with empty bodies.
 */
#include "mainwindow.h"

void MainWindow::setupToolBar() {}

void MainWindow::connectToolBarActions() {}

void MainWindow::onCanvasModeSet(CanvasMode) {}
