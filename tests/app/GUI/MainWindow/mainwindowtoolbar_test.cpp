#include "Boxes/paintbox.h"
#include "GUI/MainWindow/mainwindow.h"
#include "GUI/actionbutton.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/switchbutton.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "app/GUI/commandsfixture.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"
#include "support/kelotest.h"

#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using MainWindowToolBarTest = kelotest::CommandsTest;

// What the toolbar shows in a mode: one checked mode button, and the commands
// of the mode.
void expectToolBarOfMode(MainWindow& window, const int mode)
{
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(window.modeButton(i)->getState(), i == mode ? 1 : 0) << mode << " " << i;
    EXPECT_EQ(window.fontsEntry()->isVisible(), mode == 0) << mode;
    ASSERT_EQ(window.nodeEntries().count(), 11);
    for (QAction* const entry : window.nodeEntries())
        EXPECT_EQ(entry->isVisible(), mode == 1) << mode;
    EXPECT_EQ(window.newEmptyFrameEntry()->isVisible(), mode == 4) << mode;
    QWidget* const fillDockContent = window.docks().first()->widget();
    EXPECT_EQ(fillDockContent == window.paintColorWidget(), mode == 4) << mode;
}

TEST_F(MainWindowToolBarTest, StartsInObjectMode)
{
    EXPECT_EQ(document().getCanvasMode(), CanvasMode::boxTransform);
    expectToolBarOfMode(window(), 0);
}

TEST_F(MainWindowToolBarTest, EachModeButtonSetsItsModeAndTheToolBarFollows)
{
    for (const int mode : {1, 4, 9, 0, 2, 3, 5, 6, 7, 8, 8}) {
        QTest::mousePress(window().modeButton(mode), Qt::LeftButton);
        QTest::mouseRelease(window().modeButton(mode), Qt::LeftButton);
        EXPECT_EQ(int(document().getCanvasMode()), mode);
        expectToolBarOfMode(window(), mode);
    }
}

TEST_F(MainWindowToolBarTest, AFunctionKeyActsAsItsModeButton)
{
    QTest::keyClick(&window(), Qt::Key_F5);
    expectToolBarOfMode(window(), 4);
    QTest::keyClick(&window(), Qt::Key_F2);
    expectToolBarOfMode(window(), 1);
}

TEST_F(MainWindowToolBarTest, SizesFollowTheSettings)
{
    QToolBar* const toolBar = window().findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    kSizesUI::button.set(30);
    EXPECT_EQ(toolBar->iconSize(), QSize(30, 30));
    kSizesUI::widget.set(25);
    EXPECT_EQ(toolBar->height(), 50);
    EXPECT_EQ(toolBar->maximumHeight(), 50);
}

// Paint mode's "New Empty Frame" puts an empty picture on the painted box at the current frame,
// as one undo step, and leaves the pictures of other frames alone.
TEST_F(MainWindowToolBarTest, NewEmptyFrameGivesThePaintedBoxAnEmptyPictureHere)
{
    Canvas* const scene = document().createNewScene();
    document().actionFinished();
    const auto box = SelfRef::sCreate<PaintBox>();
    scene->addContained(box);
    AnimatedSurface* const surface = box->getSurface();
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    surface->loadPixmap(red);
    surface->anim_saveCurrentValueAsKey();
    scene->addBoxToSelection(box.get());
    scene->anim_setAbsFrame(6);
    document().actionFinished();
    QTest::keyClick(&window(), Qt::Key_F5);
    ASSERT_EQ(document().getCanvasMode(), CanvasMode::paint);
    QToolBar* const toolBar = window().findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    QWidget* const button = toolBar->widgetForAction(window().newEmptyFrameEntry());
    ASSERT_NE(button, nullptr);
    settle();
    ASSERT_TRUE(button->isVisible());
    const auto pressButton = [button] {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    };

    pressButton();
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    const auto painted = [surface](const int frame) {
        const ASKey* const key = surface->anim_getKeyAtRelFrame<ASKey>(frame);
        return key ? !key->dSurface().tilesData().tileBoundingRect().isEmpty() : false;
    };
    ASSERT_NE(surface->anim_getKeyAtRelFrame<ASKey>(6), nullptr);
    EXPECT_FALSE(painted(6));
    EXPECT_TRUE(painted(0));
    scene->undo();
    EXPECT_EQ(surface->anim_getKeyAtRelFrame<ASKey>(6), nullptr);

    // without a painted box there is nothing to add to, and nothing to complain about
    scene->clearBoxesSelection();
    pressButton();
    EXPECT_EQ(surface->anim_getKeyAtRelFrame<ASKey>(6), nullptr);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

} // namespace
