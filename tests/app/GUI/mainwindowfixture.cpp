/*
 * Builds, shows and takes down the window that each test works on, over a document and actions
 * that belong to the whole test process. Because that document outlives the window, TearDown has
 * to put shared state back: scenes, canvas mode, question hook and widget size. The other helpers
 * wait for queued work or look up views, panes and rows in the current layout.
 */
#include "mainwindowfixture.h"

#include "GUI/MainWindow/basewrappernode.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/MainWindow/timelinewrappernode.h"
#include "GUI/Timeline/timelinewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "app/GUI/boxlistfixture.h"
#include "document.h"
#include "modalhooks.h"
#include "processobjects.h"
#include "sizesetter.h"
#include "support/apptestmain.h"

#include <QApplication>
#include <QTest>

void kelotest::MainWindowTest::SetUp()
{
    mOldWidgetSize = kSizesUI::widget.get();
    // A fixed size keeps the layout the same from test to test; the old one is put back in
    // TearDown.
    kSizesUI::widget.set(20);
    ModalHooks::sSetQuestionHook(
        [](QWidget*, const QString&, const QString&, const QStringList&, int) { return 0; });
    rebuildWindow();
}

void kelotest::MainWindowTest::TearDown()
{
    // The window goes before the document is cleared, and settle() runs its deferred deletes in
    // between, so no widget is left watching scenes that vanish.
    mWindow.reset();
    mImports.reset();
    settle();
    document().clear();
    // scenes of the next case start with the document's tool
    document().setCanvasMode(CanvasMode::boxTransform);
    document().actionFinished();
    ModalHooks::sSetQuestionHook({});
    kSizesUI::widget.set(mOldWidgetSize);
}

Document& kelotest::MainWindowTest::document() const
{
    return processObjects().document();
}

void kelotest::MainWindowTest::rebuildWindow()
{
    if (mWindow) {
        mWindow->setFileChangedSinceSaving(false);
        mWindow.reset();
        settle();
    }
    // The assignment alone would build the new handler while the old one still lived, so the old
    // one is ended first.
    mImports.reset();
    mImports = std::make_unique<ImportHandler>();
    mWindow = std::make_unique<MainWindow>(processObjects().document(), processObjects().actions());
    mWindow->setWindowFlags(mWindow->windowFlags() | Qt::FramelessWindowHint);
    mWindow->showNormal();
    mWindow->setGeometry(0, 0, 1280, 720);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mWindow.get()));
    mWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow.get()));
    settle();
}

void kelotest::MainWindowTest::settle()
{
    // Handling one event can queue others, hence several rounds. Deferred deletes are sent
    // explicitly because processEvents() alone does not run them here.
    for (int i = 0; i < 3; i++) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

Canvas* kelotest::MainWindowTest::newShownScene()
{
    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    document().actionFinished();
    settle();
    // The view may take up the scene later than settle() reaches, so this polls until the scene is
    // among the visible ones and gives null on a timeout.
    const bool shown = QTest::qWaitFor([&] {
        const auto& visible = document().getVisibleScenes();
        return visible.find(scene) != visible.end();
    });
    return shown ? scene : nullptr;
}

CanvasWindow* kelotest::MainWindowTest::shownView() const
{
    const LayoutHandler& layouts = *mWindow->layoutHandler();
    // The cast gives null when the layout's child is another kind of node, and the caller then
    // gets null too.
    const auto node =
        dynamic_cast<CanvasWrapperNode*>(layouts.layoutAt(layouts.currentIndex()).fCanvas->child());
    return node ? node->canvasWindow() : nullptr;
}

TimelineWidget* kelotest::MainWindowTest::shownPane() const
{
    const LayoutHandler& layouts = *mWindow->layoutHandler();
    const auto node = dynamic_cast<TimelineWrapperNode*>(
        layouts.layoutAt(layouts.currentIndex()).fTimeline->child());
    return node ? node->timelineWidget() : nullptr;
}

BoxSingleWidget* kelotest::MainWindowTest::shownRowOf(const SingleWidgetTarget* const target) const
{
    TimelineWidget* const pane = shownPane();
    return pane ? kelotest::shownRowOf(*pane->boxesList(), target) : nullptr;
}
