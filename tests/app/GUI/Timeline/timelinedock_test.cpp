/*
 * Tests the timeline dock inside a real main window whose render handler is replaced by a
 * recorder. The recorder is created before the window, so the dock's transport buttons and keys
 * end in its list of calls. Tests press keys through the window, click the dock's buttons or emit
 * the handler's signals, then compare the calls, the document's settings, the scene's frame and
 * what the views received. A test that rebuilds the window must fetch the dock again, as the old
 * pointer belongs to the old window.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "CacheHandlers/hddcachablecachehandler.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/Timeline/timelinedockwidget.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/actionbutton.h"
#include "GUI/editablecombobox.h"
#include "GUI/qdoubleslider.h"
#include "GUI/switchbutton.h"
#include "Private/Tasks/taskscheduler.h"
#include "Render/renderhandler.h"
#include "Render/videoencoder.h"
#include "app/GUI/commandsfixture.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"
#include "support/golden.h"
#include "swt_abstraction.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = RenderHandler::PreviewState;

// Takes the place of the process's render handler and records what it is asked,
// answering the preview state a case gives it.
class RecordingRenderHandler : public RenderHandler
{
public:
    RecordingRenderHandler()
        : RenderHandler(kelotest::processObjects().document(), kelotest::processObjects().encoder())
    {
    }

    // Calls in the order they came. The overrides just add to this list: they neither change the
    // state nor emit a signal, so a test has to supply both itself.
    QStringList calls;
    State state = State::stopped;

    void renderPreview() override { calls << "render"; }
    void playPreview() override { calls << "play"; }
    void pausePreview() override { calls << "pause"; }
    void resumePreview() override { calls << "resume"; }
    void interruptPreview() override { calls << "interrupt"; }
    void setLoop(const bool loop) override { calls << (loop ? "loop on" : "loop off"); }
    State previewState() const override { return state; }
};

// The window built with the recording handler; its scene has an opacity with keys at
// 0 and 24.
class TimelineDockTest : public kelotest::CommandsTest
{
protected:
    void SetUp() override
    {
        // The old handler is remembered before the recorder takes over sInstance, and the window
        // is built after that, so that it finds the recorder. If the dock is missing, the
        // assertion keeps the test body from running, while TearDown still does.
        mOldHandler = RenderHandler::sInstance;
        handler = std::make_unique<RecordingRenderHandler>();
        kelotest::CommandsTest::SetUp();
        dock = window().timelineDockWidget();
        ASSERT_TRUE(dock);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window goes while the handler it uses still exists. The old
        // pointer is put back last, because destroying the recorder leaves sInstance null.
        kelotest::CommandsTest::TearDown();
        handler.reset();
        RenderHandler::sInstance = mOldHandler;
    }
    Canvas* addKeyedScene()
    {
        Canvas* const scene = document().createNewScene();
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        // the keys Up and Down look for are the selected boxes'
        scene->addBoxToSelection(box.get());
        QrealAnimator* const opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
        for (const int frame : {0, 24})
            opacity->anim_appendKey(StdSelfRef::sCreate<QrealKey>(50.0, frame, opacity));
        // Activated after the box and its keys are in place. Until a scene is active the play
        // button is off, so tests of the transport call this first.
        document().setActiveScene(scene);
        document().actionFinished();
        return scene;
    }

    std::unique_ptr<RecordingRenderHandler> handler;
    // Belongs to the window, so it is valid until the next rebuildWindow().
    TimelineDockWidget* dock = nullptr;

private:
    RenderHandler* mOldHandler = nullptr;
};

// Every key through the window's routing: the dock's keys go no further, the rest reach
// the views.
TEST_F(TimelineDockTest, KeysByPreviewStateAndModifiers)
{
    Canvas* const scene = addKeyedScene();
    kelotest::RecordingTarget* const view = addTarget();
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        State state;
        int frame; // the active scene's frame before the key
        // True when the dock keeps the key. The view must then have received nothing, which is why
        // this is compared with an empty list.
        bool used;
        QString call; // what the handler was asked, if anything
        int frameAfter;
    };
    const auto none = Qt::NoModifier;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // Space asks for what suits the state, with or without Shift or Ctrl, while Escape is kept
    // only when there is something to interrupt. Left and Right step by one frame, and Ctrl sends
    // them on. Up goes to the next key and Down to the previous one: from 5 up to 24, from 30 down
    // to 24, from 10 down to 0.
    const Case cases[] = {
        {Qt::Key_Space, none, State::stopped, 5, true, "render", 5},
        {Qt::Key_Space, shift, State::rendering, 5, true, "play", 5},
        {Qt::Key_Space, ctrl, State::playing, 5, true, "pause", 5},
        {Qt::Key_Space, none, State::paused, 5, true, "resume", 5},
        {Qt::Key_Escape, none, State::stopped, 5, false, "", 5},
        {Qt::Key_Escape, none, State::rendering, 5, true, "interrupt", 5},
        {Qt::Key_Escape, none, State::playing, 5, true, "interrupt", 5},
        {Qt::Key_Left, none, State::stopped, 5, true, "", 4},
        {Qt::Key_Left, ctrl, State::stopped, 5, false, "", 5},
        {Qt::Key_Right, shift, State::playing, 5, true, "", 6},
        {Qt::Key_Right, ctrl, State::stopped, 5, false, "", 5},
        {Qt::Key_Up, none, State::stopped, 5, true, "", 24},
        // on the last key: nothing follows, still used
        {Qt::Key_Up, none, State::stopped, 24, true, "", 24},
        {Qt::Key_Down, none, State::stopped, 30, true, "", 24},
        {Qt::Key_Down, none, State::stopped, 10, true, "", 0},
        {Qt::Key_Up, ctrl, State::stopped, 5, false, "", 5},
    };
    for (const Case& c : cases) {
        const std::string name = QKeySequence(c.key | c.modifiers).toString().toStdString() +
                                 " in state " + std::to_string(int(c.state));
        // Calls, state, received keys and frame are all set anew, so a case does not depend on the
        // one before.
        handler->calls.clear();
        handler->state = c.state;
        view->pressed.clear();
        scene->anim_setAbsFrame(c.frame);
        QTest::keyClick(&window(), c.key, c.modifiers);
        EXPECT_EQ(view->pressed.isEmpty(), c.used) << name;
        EXPECT_EQ(handler->calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << name;
        EXPECT_EQ(scene->getCurrentFrame(), c.frameAfter) << name;
    }
}

TEST_F(TimelineDockTest, PivotAndNodeKeysFollowTheirButtonsAndTheMode)
{
    addKeyedScene();
    kelotest::RecordingTarget* const view = addTarget();
    // Read, not assumed, because the setting lives in the document. The button shows 1 while the
    // local pivot is on: starting from off, P turns it on and the state becomes 1.
    const bool pivot = document().localPivot;
    QTest::keyClick(&window(), Qt::Key_P);
    EXPECT_EQ(document().localPivot, !pivot);
    EXPECT_EQ(dock->pivotButton()->getState(), pivot ? 0 : 1);
    // with Alt or Ctrl the key goes on to the views
    for (const Qt::KeyboardModifier modifier : {Qt::AltModifier, Qt::ControlModifier}) {
        view->pressed.clear();
        QTest::keyClick(&window(), Qt::Key_P, modifier);
        EXPECT_EQ(document().localPivot, !pivot);
        EXPECT_EQ(view->pressed.count(), 1);
    }
    // N only in the point mode
    view->pressed.clear();
    // Outside the point mode N changes nothing and goes on to the view, which then has one key.
    QTest::keyClick(&window(), Qt::Key_N);
    EXPECT_EQ(int(document().nodeVisibility), 0);
    EXPECT_EQ(view->pressed.count(), 1);
    document().setCanvasMode(CanvasMode::pointTransform);
    for (const int expected : {1, 2, 0}) {
        QTest::keyClick(&window(), Qt::Key_N);
        EXPECT_EQ(int(document().nodeVisibility), expected);
    }
    // Still the one N from before the mode change: the three presses that stepped through 1, 2 and
    // back to 0 were kept by the dock.
    EXPECT_EQ(view->pressed.count(), 1);
}

// The play button shows and calls what each of the handler's signals leaves it.
TEST_F(TimelineDockTest, TransportFollowsThePreviewSignals)
{
    // Before there is a scene the two play buttons differ: playing from the beginning is offered,
    // the plain play button is not.
    EXPECT_TRUE(dock->playFromBeginningButton()->isEnabled());
    EXPECT_FALSE(dock->playButton()->isEnabled());
    EXPECT_FALSE(dock->stopButton()->isEnabled());
    Canvas* const scene = addKeyedScene();
    EXPECT_TRUE(dock->playButton()->isEnabled());
    struct Case
    {
        void (RenderHandler::*signal)();
        bool fromBeginning;
        bool stop;
        int playState;
        QString tip;
        QString call;
    };
    // The order is that of a real preview: rendered, played, paused, finished. The recorder's own
    // state stays at stopped throughout, so the button can get its look and its action only from
    // the signals; after previewBeingPlayed, for example, a click must pause.
    const Case cases[] = {
        {&RenderHandler::previewBeingRendered, false, true, 0, "Play Preview", "play"},
        {&RenderHandler::previewBeingPlayed, false, true, 1, "Pause Preview", "pause"},
        {&RenderHandler::previewPaused, false, true, 0, "Resume Preview", "resume"},
        {&RenderHandler::previewFinished, true, false, 0, "Render Preview", "render"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip.toStdString());
        // Signals are ordinary public member functions in Qt, so one can be emitted through a
        // member pointer.
        emit(handler.get()->*c.signal)();
        EXPECT_EQ(dock->playFromBeginningButton()->isEnabled(), c.fromBeginning);
        EXPECT_EQ(dock->stopButton()->isEnabled(), c.stop);
        EXPECT_EQ(dock->playButton()->getState(), c.playState);
        // A part is enough, so that the tooltip may hold more than the name of the action.
        EXPECT_TRUE(dock->playButton()->toolTip().contains(c.tip));
        handler->calls.clear();
        QTest::mouseClick(dock->playButton(), Qt::LeftButton);
        // one call, however often the look was set before
        EXPECT_EQ(handler->calls, QStringList{c.call});
    }
    handler->calls.clear();
    scene->anim_setAbsFrame(30);
    QTest::mouseClick(dock->playFromBeginningButton(), Qt::LeftButton);
    EXPECT_EQ(scene->getCurrentFrame(), 0);
    // Leaves no call in the list below: previewFinished, the last signal, turned the stop button
    // off, and a click on a disabled button does nothing.
    QTest::mouseClick(dock->stopButton(), Qt::LeftButton);
    QTest::mouseClick(dock->loopButton(), Qt::LeftButton);
    QTest::mouseClick(dock->loopButton(), Qt::LeftButton);
    EXPECT_EQ(handler->calls, QStringList({"render", "loop on", "loop off"}));
}

TEST_F(TimelineDockTest, ResolutionTexts)
{
    Canvas* const scene = addKeyedScene();
    EditableComboBox* const combo = dock->resolutionCombo();
    struct Case
    {
        QString typed; // typed into the emptied field, unless an item is chosen
        int item;
        qreal resolution;
    };
    // The cases build on each other, as each starts from the resolution the last one left. Typed
    // numbers are per cent: 75 gives 0.75 and 5 gives 0.05, but 250 ends at 2.0 and not 2.5. An
    // item of -1 means that the text is typed.
    const Case cases[] = {
        {"250", -1, 2.0},
        {"", 3, 0.25},
        {"75", -1, 0.75},
        {"5", -1, 0.05},
        // an emptied field is no number: the scene keeps its resolution
        {"", -1, 0.05},
        {"", 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + std::to_string(c.item));
        if (c.item >= 0) {
            combo->setCurrentIndex(c.item);
        } else {
            combo->lineEdit()->selectAll();
            combo->lineEdit()->del();
            combo->lineEdit()->setCursorPosition(0);
            QTest::keyClicks(combo->lineEdit(), c.typed);
        }
        EXPECT_DOUBLE_EQ(scene->getResolution(), c.resolution);
    }
    // another scene's resolution is shown, not set again (33.3 would read back as 0.33)
    for (const qreal resolution : {0.5, 0.333}) {
        Canvas* const other = document().createNewScene();
        other->setResolution(resolution);
        document().setActiveScene(other);
        document().actionFinished();
        EXPECT_DOUBLE_EQ(other->getResolution(), resolution);
    }
    // Switching to the other scenes must not have written their resolution into the first one.
    EXPECT_DOUBLE_EQ(scene->getResolution(), 1.0);
    // Index 1 is the scene made with 0.5; index 0 is the keyed one and index 2 the one with 0.333.
    document().setActiveScene(document().getScenes().at(1).get());
    EXPECT_EQ(combo->currentText(), "50 %");
}

// Which toolbar groups each tool mode shows.
TEST_F(TimelineDockTest, ToolBarGroupsPerToolMode)
{
    // Modes are tried by number: 0 and 1 show the pivot, 1 also the node visibility, 3 the fitting
    // entries and 4 the paint entries. The remaining ones, 2 and 5 to 9, show none of these.
    for (int mode = 0; mode < 10; mode++) {
        SCOPED_TRACE(mode);
        document().setCanvasMode(CanvasMode(mode));
        EXPECT_EQ(dock->pivotEntry()->isVisible(), mode == 0 || mode == 1);
        EXPECT_EQ(dock->nodeVisibilityEntry()->isVisible(), mode == 1);
        // The counts are asserted first, because a loop over an empty list would pass without
        // checking anything.
        ASSERT_EQ(dock->paintEntries().count(), 13);
        for (QAction* const entry : dock->paintEntries())
            EXPECT_EQ(entry->isVisible(), mode == 4);
        ASSERT_EQ(dock->fittingEntries().count(), 3);
        for (QAction* const entry : dock->fittingEntries())
            EXPECT_EQ(entry->isVisible(), mode == 3);
    }
}

TEST_F(TimelineDockTest, PaintModesActAsOneGroupAndFittingSwitchesMaxError)
{
    document().setCanvasMode(CanvasMode::paint);
    // Collects the states of the six paint buttons. Here 0 means checked and 1 unchecked, the
    // other way round from the pivot button, where 1 is on.
    const auto checked = [this] {
        QList<int> states;
        for (int m = 0; m < 6; m++)
            states << dock->paintModeButton(PaintMode(m))->getState();
        return states;
    };
    // Exactly one 0 at a time: first at the normal mode's place, then at the last place after the
    // click on crop.
    EXPECT_EQ(checked(), QList<int>({0, 1, 1, 1, 1, 1}));
    QTest::mouseClick(dock->paintModeButton(PaintMode::crop), Qt::LeftButton);
    EXPECT_EQ(document().getPaintMode(), PaintMode::crop);
    EXPECT_EQ(checked(), QList<int>({1, 1, 1, 1, 1, 0}));
    // the checked one stays checked
    QTest::mouseClick(dock->paintModeButton(PaintMode::crop), Qt::LeftButton);
    EXPECT_EQ(document().getPaintMode(), PaintMode::crop);
    EXPECT_EQ(checked(), QList<int>({1, 1, 1, 1, 1, 0}));
    // Goes back to the normal mode, which also shows that the group can return to its first
    // button.
    QTest::mouseClick(dock->paintModeButton(PaintMode::normal), Qt::LeftButton);
    EXPECT_EQ(document().getPaintMode(), PaintMode::normal);

    document().setCanvasMode(CanvasMode::drawPath);
    // State 1 stands for automatic fitting, with drawPathManual off. In manual mode the maximum
    // error has no use and its field is off, while the smoothness field stays on.
    EXPECT_EQ(dock->fittingButton()->getState(), 1);
    EXPECT_FALSE(document().drawPathManual);
    QTest::mouseClick(dock->fittingButton(), Qt::LeftButton);
    EXPECT_TRUE(document().drawPathManual);
    EXPECT_FALSE(dock->maxErrorField()->isEnabled());
    EXPECT_TRUE(dock->smoothField()->isEnabled());
    QTest::mouseClick(dock->fittingButton(), Qt::LeftButton);
    EXPECT_FALSE(document().drawPathManual);
    EXPECT_TRUE(dock->maxErrorField()->isEnabled());
}

TEST_F(TimelineDockTest, RenderAndTimelineSwitchThePanels)
{
    QStackedWidget* const timelines = window().layoutHandler()->timelineStack();
    RenderWidget* const queue = dock->getRenderWidget();
    EXPECT_EQ(window().renderWidget(), queue);
    EXPECT_TRUE(queue->isAncestorOf(queue->findChild<QScrollArea*>()));
    // The timelines and the render queue take turns, and the action of the panel being shown is
    // disabled, so it cannot be triggered again. Neither action stays checked after use.
    EXPECT_TRUE(timelines->isVisible());
    EXPECT_FALSE(queue->isVisible());
    dock->renderAction()->trigger();
    EXPECT_FALSE(timelines->isVisible());
    EXPECT_TRUE(queue->isVisible());
    EXPECT_FALSE(dock->renderAction()->isEnabled());
    EXPECT_TRUE(dock->timelineAction()->isEnabled());
    EXPECT_FALSE(dock->timelineAction()->isChecked());
    dock->timelineAction()->trigger();
    EXPECT_TRUE(timelines->isVisible());
    EXPECT_FALSE(queue->isVisible());
    EXPECT_TRUE(dock->renderAction()->isEnabled());
    EXPECT_FALSE(dock->renderAction()->isChecked());
    EXPECT_FALSE(dock->timelineAction()->isEnabled());
}

// Without a render handler nothing previews: the transport stays off, Space and Escape go
// on to the views.
TEST_F(TimelineDockTest, WithoutARenderHandler)
{
    // The first window is still open at this point; it is replaced right after, so that the new
    // one is built with no handler to be found. TearDown resets the pointer again, which does
    // nothing when it is already empty.
    handler.reset();
    ASSERT_EQ(RenderHandler::sInstance, nullptr);
    rebuildWindow();
    dock = window().timelineDockWidget();
    // With an active scene and its keys in place, the buttons can be off only for want of a
    // handler.
    addKeyedScene();
    kelotest::RecordingTarget* const view = addTarget();
    EXPECT_FALSE(dock->playFromBeginningButton()->isEnabled());
    EXPECT_FALSE(dock->playButton()->isEnabled());
    EXPECT_FALSE(dock->stopButton()->isEnabled());
    EXPECT_FALSE(dock->renderAction()->isEnabled());
    QTest::keyClick(&window(), Qt::Key_Space);
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_EQ(view->pressed.count(), 2);
}

// The dock over a rectangle expanded to its keyed opacity row, then in the point mode over
// the render queue.
TEST_F(TimelineDockTest, LooksAsItsGoldens)
{
    const QFont oldFont = QApplication::font();
    // Restores the font on any way out, including a failed assertion. It holds its own copy of the
    // old font.
    const auto restore = qScopeGuard([oldFont] { QApplication::setFont(oldFont); });
    QFont font("DejaVu Sans");
    // A size in pixels does not depend on the screen's resolution, as one in points would. The
    // font is set before the window is rebuilt, so its widgets are laid out with it from the
    // start.
    font.setPixelSize(12);
    QApplication::setFont(font);
    rebuildWindow();
    dock = window().timelineDockWidget();
    Canvas* const scene = addKeyedScene();
    BoundingBox* const box = scene->getContainedBoxes().first();
    TimelineWidget* pane = nullptr;
    // The window may hold several timeline panes; the visible one is needed, as rows are expanded
    // per list and the list's id comes from the pane.
    for (TimelineWidget* const shown : window().findChildren<TimelineWidget*>()) {
        if (shown->isVisible())
            pane = shown;
    }
    ASSERT_TRUE(pane);
    // Outer row first, then the transform row inside it, which makes the opacity row show. The
    // casts give both pointers one type, as the braced list requires.
    for (const SingleWidgetTarget* const target :
         {static_cast<const SingleWidgetTarget*>(box),
          static_cast<const SingleWidgetTarget*>(box->getBoxTransformAnimator())})
        target->SWT_getAbstractionForWidget(pane->listId())->setContentVisible(true);
    // no row hovered: the pointer away from the dock
    QCursor::setPos(window().mapToGlobal(QPoint(5, 5)));
    // the frame bar shows what is cached: the view's render of the frame first
    ASSERT_TRUE(QTest::qWaitFor(
        [scene] { return scene->getSceneFramesHandler().getContainerAtFrame(0) != nullptr; }));
    TaskScheduler::sInstance->waitTillFinished();
    // Set explicitly, since the colour lives in the document and could otherwise be left from
    // another test.
    document().setBrushColor(QColor(200, 30, 30));
    settle();
    // Reads the dock when called, so both pictures are of the rebuilt window. The fixed pixel
    // format keeps the comparison independent of the one grab() returns.
    const auto picture = [this] {
        return dock->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(kelotest::matchesGoldenWithin(picture(), KELO_TEST_DATA_DIR "/timelinedock.png"));
    // the point mode's groups (the paint mode's show the document's brush, which other
    // windows set)
    document().setCanvasMode(CanvasMode::pointTransform);
    dock->renderAction()->trigger();
    // Mode and panel have both changed since the first picture, so the layout must come to rest
    // again before the second.
    settle();
    EXPECT_TRUE(
        kelotest::matchesGoldenWithin(picture(), KELO_TEST_DATA_DIR "/timelinedock_render.png"));
}

} // namespace
