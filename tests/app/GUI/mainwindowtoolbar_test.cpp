/*
 * Checks that the toolbar, the canvas mode and the first dock agree after each way of changing the
 * mode. The tests press a mode button or a function key and hand the expected mode number to one
 * shared check, which looks at what must show and also at what must be hidden. A last test changes
 * the interface sizes and expects the toolbar to follow at once.
 */
#include "GUI/actionbutton.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/mainwindow.h"
#include "GUI/switchbutton.h"
#include "commandsfixture.h"
#include "document.h"
#include "sizesetter.h"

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
    // The first dock swaps its content: the paint colours in mode 4, something else in the other
    // modes.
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
    // Mode 0 comes after 9 because the window already starts in it. The second 8 presses the
    // button of the current mode, which must stay checked.
    for (const int mode : {1, 4, 9, 0, 2, 3, 5, 6, 7, 8, 8}) {
        QTest::mousePress(window().modeButton(mode), Qt::LeftButton);
        QTest::mouseRelease(window().modeButton(mode), Qt::LeftButton);
        EXPECT_EQ(int(document().getCanvasMode()), mode);
        expectToolBarOfMode(window(), mode);
    }
}

TEST_F(MainWindowToolBarTest, AFunctionKeyActsAsItsModeButton)
{
    // The keys count from F1 for mode 0, so F5 is mode 4 and F2 is mode 1.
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
    // The height follows the widget size and not the icon size: 50 is twice 25.
    EXPECT_EQ(toolBar->height(), 50);
    EXPECT_EQ(toolBar->maximumHeight(), 50);
}

} // namespace
