#ifndef MAINWINDOWFIXTURE_H
#define MAINWINDOWFIXTURE_H

#include "GUI/MainWindow/mainwindow.h"
#include "importhandler.h"

#include <gtest/gtest.h>

#include <memory>

class BoxSingleWidget;
class Canvas;
class CanvasWindow;
class SingleWidgetTarget;
class TimelineWidget;

namespace kelotest {

// A main window per case on the test process's document and actions, frameless at
// 1280 x 720, shown and active. Questions answer "Close without saving" unless a case
// sets its own hook; the project is emptied when the case ends.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    MainWindow& window() const { return *mWindow; }
    Document& document() const;
    // a new window in place of the old one, as a restart would make
    void rebuildWindow();
    // runs the queued steps (welcome page, deferred deletes)
    static void settle();
    // A new scene, made active and shown by the window's canvas, null when no view came to
    // show it: from then on each action closes an undo set of its own, as the user's do.
    Canvas* newShownScene();
    // the canvas view and the timeline pane of the current layout, null when it has none
    CanvasWindow* shownView() const;
    TimelineWidget* shownPane() const;
    // the shown pane's row of the target, null when none shows it
    BoxSingleWidget* shownRowOf(const SingleWidgetTarget* target) const;

private:
    // the import dispatcher start-up makes, with the importers of this window only
    std::unique_ptr<ImportHandler> mImports;
    std::unique_ptr<MainWindow> mWindow;
    int mOldWidgetSize = 0;
};

} // namespace kelotest

#endif // MAINWINDOWFIXTURE_H
