#include "mainwindow.h"

#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/Timeline/timelinedockwidget.h"
#include "GUI/centralwidget.h"
#include "GUI/keyfocustarget.h"
#include "GUI/welcomedialog.h"
#include "Private/Tasks/simpletask.h"
#include "document.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

bool MainWindow::processKeyEvent(QKeyEvent* const event)
{
    if (!isActiveWindow())
        return false;
    // Routing is off during construction, modal file dialogs and a re-sent Delete; the
    // key counts as unused, also for the widgets it propagates through.
    if (mEventFilterDisabled) {
        event->ignore();
        return false;
    }
    // the timeline dock's preview and frame keys come before any view's
    if (event->type() == QEvent::KeyPress && mTimelineDockWidget &&
        mTimelineDockWidget->processKeyPress(event)) {
        mDocument.actionFinished();
        return true;
    }
    const bool used = KeyFocusTarget::KFT_sHandleKeyEvent(event);
    mDocument.actionFinished();
    return used;
}

bool MainWindow::eventFilter(QObject* const watched, QEvent* const event)
{
    if (mEventFilterDisabled)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        return filterShortcutOverride(static_cast<QKeyEvent*>(event)) ||
               QMainWindow::eventFilter(watched, event);
    case QEvent::KeyRelease:
        mOverrideKey = 0;
        return processKeyEvent(static_cast<QKeyEvent*>(event)) ||
               QMainWindow::eventFilter(watched, event);
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// Every press is offered to the views here, once: answering false would hand it on to
// the window's own handler, which offers it again.
bool MainWindow::filterKeyPress(QKeyEvent* const event)
{
    // A key the override stage took arrives again as a press when no shortcut consumed
    // it; handling it twice would, for example, duplicate keys twice.
    const bool takenAtOverride =
        mOverrideKey == event->key() && mOverrideModifiers == event->modifiers();
    mOverrideKey = 0;
    if (takenAtOverride)
        return true;
    QWidget* const focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Delete && focus && focus != this) {
        // The focused field gets the first say; while the filter is off the window's own
        // handler ignores the key, so what comes back up counts as unused.
        QScopedValueRollback<bool> disabled(mEventFilterDisabled, true);
        event->setAccepted(false);
        QCoreApplication::sendEvent(focus, event);
        if (event->isAccepted())
            return true;
    }
    processKeyEvent(event);
    return true;
}

bool MainWindow::filterShortcutOverride(QKeyEvent* const event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    mOverrideKey = 0;
    bool taken = false;
    bool used = false;
    if (key == Qt::Key_Tab) {
        KeyFocusTarget::KFT_sTab();
        taken = used = true;
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
        taken = used = setCanvasModeByKey(mDocument, key);
    } else if (modifiers & Qt::ShiftModifier && key == Qt::Key_D) {
        taken = true;
    } else if (modifiers & Qt::ControlModifier) {
        taken = key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_D;
    } else {
        taken = key == Qt::Key_A || key == Qt::Key_I || key == Qt::Key_Delete;
    }
    if (!taken)
        return false;
    if (!used)
        used = processKeyEvent(event);
    mOverrideKey = key;
    mOverrideModifiers = modifiers;
    return used;
}

bool MainWindow::setCanvasModeByKey(Document& document, const int key)
{
    if (key < Qt::Key_F1 || key > Qt::Key_F10)
        return false;
    document.setCanvasMode(CanvasMode(key - Qt::Key_F1));
    KeyFocusTarget::KFT_sSetRandomTarget();
    return true;
}

void MainWindow::disableEventFilter()
{
    mEventFilterDisabled = true;
}

void MainWindow::enableEventFilter()
{
    mEventFilterDisabled = false;
}

void MainWindow::showDimOverlay()
{
    disableEventFilter();
    mDimOverlay = new QWidget(this);
    const QRect area = rect();
    mDimOverlay->setFixedSize(area.right() - area.left() + 1, area.bottom() - area.top() + 1);
    mDimOverlay->setStyleSheet("QWidget { background-color: rgba(0, 0, 0, 125) }");
    mDimOverlay->show();
    mDimOverlay->repaint();
}

void MainWindow::hideDimOverlay()
{
    if (!mDimOverlay)
        return;
    enableEventFilter();
    delete mDimOverlay;
    mDimOverlay = nullptr;
    mDocument.actionFinished();
}

void MainWindow::openWelcomeDialog()
{
    if (mWelcomeDialog)
        return;
    mWelcomeDialog = new WelcomeDialog(
        mRecentFiles, [this]() { SceneSettingsDialog::sNewSceneDialog(mDocument, this); },
        []() { MainWindow::sGetInstance()->openFileDialog(); },
        [](const QString& path) { MainWindow::sGetInstance()->openFile(path); }, this);
    // the central area stays the window's while the page stands in for it
    takeCentralWidget();
    setCentralWidget(mWelcomeDialog);
}

void MainWindow::closeWelcomeDialog()
{
    // after the action that made the scene, not inside it
    SimpleTask::sScheduleContexted(this, [this]() {
        if (!mWelcomeDialog)
            return;
        mWelcomeDialog = nullptr;
        setCentralWidget(mCentralWidget);
    });
}
