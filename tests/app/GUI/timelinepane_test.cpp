/*
 * Puts a TimelineWidget on a scene with frames 0 to 100 and checks how it answers to saved state,
 * mouse input and its own actions. The fixture creates the scene first, then the pane on the same
 * document, and shows it so that its views have real sizes. Saved state goes in as an XML element
 * through readState(); wheel, drag and click events go directly to the keys view, the frame bar or
 * the switches. Results are read back from the pane, its child views or the scene's current frame.
 */
#include "mousedriver.h"
#include "shellfixture.h"

#include "GUI/actionbutton.h"
#include "GUI/animationdockwidget.h"
#include "GUI/boxscrollwidget.h"
#include "GUI/framescrollbar.h"
#include "GUI/keysview.h"
#include "GUI/qactionbutton.h"
#include "GUI/scrollarea.h"
#include "GUI/switchbutton.h"
#include "GUI/timelinewidget.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "canvas.h"
#include "document.h"

#include <QDomDocument>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

using kelotest::MouseDriver;
using kelotest::ShellTest;

class TimelinePaneTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        scene = newScene();
        scene->setFrameRange({0, 100});
        pane = std::make_unique<TimelineWidget>(document(), nullptr);
        showExposed(pane.get(), {1200, 400});
    }
    void TearDown() override
    {
        // The pane was built on the base fixture's document, so it is destroyed before the base
        // tears down.
        pane.reset();
        ShellTest::TearDown();
    }
    // reads a state naming the scene with the attributes
    void readState(const QString& frameRange, const QString& frame)
    {
        // The same id goes into the element and into the handler's table; that match is how the
        // read finds this scene.
        const int sceneId = scene->assignWriteId();
        QDomDocument doc;
        QDomElement element = doc.createElement("Timeline");
        element.setAttribute("frameRange", frameRange);
        element.setAttribute("frame", frame);
        element.setAttribute("sceneId", sceneId);
        element.setAttribute("objRule", 0);
        element.setAttribute("objType", 0);
        element.setAttribute("objTarget", 0);
        {
            // The inner block ends the handler before the write id is cleared and before the
            // caller looks at the pane.
            XklReadBoxesHandler handler;
            handler.addReadBox(sceneId, scene);
            RuntimeIdToWriteId ids;
            pane->readStateXKL(handler, element, ids);
        }
        scene->clearWriteId();
    }

    // A plain pointer from newScene(); this fixture does not delete it.
    Canvas* scene = nullptr;
    std::unique_ptr<TimelineWidget> pane;
};

TEST_F(TimelinePaneTest, AReadWindowStartsAtTheScenesFrameKeepingItsLength)
{
    scene->anim_setAbsFrame(12);
    // The stored window 5 to 40 spans 35 frames. It is moved to start at the scene's frame 12, so
    // it ends at 12 + 35 = 47.
    readState("5 40", "12");
    EXPECT_EQ(pane->getCurrentScene(), scene);
    EXPECT_EQ(pane->getViewedFrameRange(), (FrameRange{12, 47}));
    EXPECT_EQ(pane->keysView()->getMinViewedFrame(), 12);
    EXPECT_EQ(pane->keysView()->getMaxViewedFrame(), 47);
    EXPECT_EQ(pane->getFrame(), 12);
}

TEST_F(TimelinePaneTest, AReversedStoredRangeMovesNoFrame)
{
    // a scene shown first, so that the read applies the range to the views as it stands
    pane->setCurrentScene(scene);
    scene->anim_setAbsFrame(12);
    // The end lies one frame before the start, so neither view has a geometry to turn pixels into
    // frames.
    pane->setViewedFrameRange({40, 39});
    KeysView* const keys = pane->keysView();
    FrameScrollBar* const frameBar = pane->frameScrollBar();
    EXPECT_FALSE(keys->hasFrameGeometry());
    EXPECT_FALSE(frameBar->hasFrameGeometry());
    MouseDriver bar(frameBar);
    // A drag from the middle towards the left edge, then a wheel step: without a geometry neither
    // may move the scene off frame 12.
    bar.press({frameBar->width() / 2, 5});
    bar.move({10, 5});
    bar.release({10, 5});
    bar.wheel({10, 5}, {0, -120});
    EXPECT_EQ(scene->getCurrentFrame(), 12);
}

TEST_F(TimelinePaneTest, TheKeysViewsWheelScrollsTheListByARow)
{
    pane->setCurrentScene(scene);
    for (int i = 0; i < 40; i++)
        addCircle(scene, {10, 10}, 5, Qt::red);
    // Delivers the updates queued by the added circles, so that the scroll range is current when
    // it is read.
    QCoreApplication::sendPostedEvents();
    QScrollBar* const bar = pane->boxesListArea()->verticalScrollBar();
    // QScrollBar clamps its value to its range; a range past 100 keeps the 20 and 43 used below
    // from being cut short.
    ASSERT_GT(bar->maximum(), 100);
    MouseDriver(pane->keysView()).wheel({50, 50}, {0, -120});
    EXPECT_EQ(bar->value(), 20);
    // 43 is two rows of 20 and 3 pixels more; the bar settles on a whole row, 40.
    bar->setValue(2 * 20 + 3);
    EXPECT_EQ(bar->value(), 40);
}

} // namespace

namespace {

// "Graph" switches the keys view and shows the graph's commands, whose switches reach the
// keys view.
TEST_F(TimelinePaneTest, GraphToggleShowsTheGraphAndItsCommands)
{
    AnimationDockWidget* const dock = pane->animationDock();
    KeysView* const keys = pane->keysView();
    EXPECT_FALSE(dock->isVisible());
    // its button names where it leads
    QActionButton* toggle = nullptr;
    // The button is found by the action it carries, so its place among the pane's buttons does not
    // matter.
    for (QActionButton* const button : pane->findChildren<QActionButton*>()) {
        if (button->action() == pane->graphAction())
            toggle = button;
    }
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->toolTip().startsWith("Graph View")) << toggle->toolTip().toStdString();
    pane->graphAction()->trigger();
    EXPECT_TRUE(keys->graphViewed());
    EXPECT_TRUE(dock->isVisible());
    // The commands lie inside the keys view, not beside it.
    EXPECT_TRUE(keys->isAncestorOf(dock));
    const QList<SwitchButton*> switches = dock->findChildren<SwitchButton*>();
    // A guard for the two at() calls below, which pick the switches by their order: value lines
    // first, only-selected second.
    ASSERT_EQ(switches.count(), 2);
    ASSERT_EQ(dock->findChildren<ActionButton*>().count(), 6);
    // Value lines start switched on, so the first click hides them; only-selected starts off and
    // its first click turns it on.
    QTest::mouseClick(switches.at(0), Qt::LeftButton);
    EXPECT_FALSE(keys->graphValueLinesVisible());
    QTest::mouseClick(switches.at(1), Qt::LeftButton);
    EXPECT_TRUE(keys->graphOnlySelectedVisible());
    QTest::mouseClick(switches.at(0), Qt::LeftButton);
    EXPECT_TRUE(keys->graphValueLinesVisible());
    pane->graphAction()->trigger();
    EXPECT_FALSE(keys->graphViewed());
    EXPECT_FALSE(dock->isVisible());
}

} // namespace
