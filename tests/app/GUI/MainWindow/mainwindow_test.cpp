/*
 * Tests the main window as a whole: its docks, its picture, the life of its layouts and a dialog
 * opened on behalf of the core. The document outlives a window, so rebuildWindow() can replace the
 * window while the scenes stay, and a test has to ask window() again afterwards. Changes to
 * application-wide state, such as the font, are taken back by the test that makes them.
 */
#include "app/GUI/mainwindowfixture.h"

#include "Boxes/rectanglebox.h"
#include "GUI/Dialogs/durationrectsettingsdialog.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/Timeline/timelinedockwidget.h"
#include "GUI/brushlabel.h"
#include "GUI/centralwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/tipswidget.h"
#include "GUI/usagewidget.h"
#include "GUI/welcomedialog.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "support/golden.h"
#include "undoredostack.h"

#include <QApplication>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using kelotest::MainWindowTest;

TEST_F(MainWindowTest, StartsUntitledWithFourOfItsSixDocksShown)
{
    EXPECT_EQ(MainWindow::sGetInstance(), &window());
    EXPECT_EQ(window().windowTitle(), "Untitled - kelo");
    EXPECT_FALSE(window().fileChangedSinceSaving());
    QStringList shown;
    // Title and state are joined into one text, so a single comparison covers the docks' order,
    // names and visibility.
    for (const auto dock : window().docks())
        shown << dock->windowTitle() + (dock->isVisible() ? " shown" : " hidden");
    EXPECT_EQ(shown,
              QStringList({"Fill and Stroke shown", "Timeline shown", "Brush Settings hidden",
                           "Align hidden", "Selected Objects shown", "Files shown"}));
}

TEST_F(MainWindowTest, LooksAsItsGoldenAfterConstruction)
{
    const QFont oldFont = QApplication::font();
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The window is built again after the font is set, so that it takes the font from the start
    // and not the machine's default.
    rebuildWindow();
    // the bars show fixed values, not the machine's
    UsageWidget* const usage = window().getUsageWidget();
    usage->setThreadsTotal(8);
    usage->setTotalRam(16000);
    usage->setRamUsage(4000);
    usage->setCpuUsage(0);
    usage->setGpuUsage(false);
    usage->setHddUsage(false);
    // the welcome page opens on a random tip
    ASSERT_TRUE(window().welcomeDialog());
    window().welcomeDialog()->tipsWidget()->setCurrentTip(0);
    settle();
    // A fixed pixel format without transparency makes the picture comparable with the stored one.
    const QImage picture = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Restored before the assertion on the size, which would leave the test on failure.
    QApplication::setFont(oldFont);
    ASSERT_EQ(picture.size(), QSize(1280, 720));
    EXPECT_TRUE(kelotest::matchesGoldenWithin(picture, KELO_TEST_DATA_DIR "/mainwindow.png"));
}

// The timeline bar's brush and colour labels switch the window's two docks, each its own.
TEST_F(MainWindowTest, TimelineBarLabelsSwitchTheirDocks)
{
    TimelineDockWidget* const bar = window().timelineDockWidget();
    // An unknown title counts as a failure and not just as hidden, or a renamed dock could pass
    // unnoticed.
    const auto visible = [this](const QString& title) {
        for (const auto dock : window().docks()) {
            if (dock->windowTitle() == title)
                return dock->isVisible();
        }
        ADD_FAILURE() << title.toStdString();
        return false;
    };
    const struct
    {
        TriggerLabel* label;
        QString dock;
        QString otherDock;
    } cases[] = {{bar->brushLabel(), "Brush Settings", "Fill and Stroke"},
                 {bar->colorLabel(), "Fill and Stroke", "Brush Settings"}};
    // Each label is triggered twice, which puts its dock back before the next round. As "Brush
    // Settings" starts hidden and "Fill and Stroke" shown, the rounds cover opening first and
    // closing first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dock.toStdString());
        const bool before = visible(c.dock);
        const bool other = visible(c.otherDock);
        emit c.label->triggered();
        EXPECT_EQ(visible(c.dock), !before);
        EXPECT_EQ(visible(c.otherDock), other);
        emit c.label->triggered();
        EXPECT_EQ(visible(c.dock), before);
    }
}

// The window's layouts and its central area go with it, whether the welcome page or a
// scene was shown, so that they neither leak nor follow the document into a later window.
TEST_F(MainWindowTest, LeavesNothingOfItsWorkspaceBehindForTheNextWindow)
{
    for (const bool withScene : {false, true}) {
        SCOPED_TRACE(withScene ? "scene shown" : "welcome page shown");
        if (withScene) {
            document().createNewScene();
            document().actionFinished();
        }
        EXPECT_EQ(window().welcomeDialog() == nullptr, withScene);
        // A QPointer turns null when its object is destroyed, which is how the checks after the
        // rebuild see that nothing was left behind.
        const QPointer<LayoutHandler> layouts = window().layoutHandler();
        const QPointer<CentralWidget> central = window().centralArea();
        // Fetched while the handler still exists, since it is gone after the rebuild.
        const QPointer<QStackedWidget> canvases = layouts->canvasStack();
        const QPointer<QStackedWidget> timelines = layouts->timelineStack();
        rebuildWindow();
        EXPECT_TRUE(layouts.isNull());
        EXPECT_TRUE(central.isNull());
        EXPECT_TRUE(canvases.isNull());
        EXPECT_TRUE(timelines.isNull());
        // Removes the scene from the document, which would otherwise bring it into the next
        // window.
        document().clear();
    }
    // the third window shows a new scene in its own layout
    Canvas* const scene = document().createNewScene();
    document().actionFinished();
    EXPECT_EQ(window().welcomeDialog(), nullptr);
    EXPECT_EQ(window().centralWidget(), window().centralArea());
    LayoutHandler* const layouts = window().layoutHandler();
    // One layout for the one new scene: none has been carried over from the two windows before.
    ASSERT_EQ(layouts->count(), 1);
    EXPECT_EQ(layouts->canvasStack()->count(), 1);
    EXPECT_EQ(document().getActiveScene(), scene);
    window().clearAll();
    EXPECT_EQ(layouts->count(), 0);
    // With the scenes cleared, the window returns to its welcome page.
    EXPECT_NE(window().welcomeDialog(), nullptr);
}

// A dialog the core asks for is opened by the window's dialogs, which end its applied edit on
// the window's document: the edit is one closed undo set.
TEST_F(MainWindowTest, ADialogOpenedForTheCoreEndsItsEditOnTheDocument)
{
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->createDurationRectangle();
    scene->addContained(box);
    // Closes the adding of the box as its own step before the sets are counted.
    document().actionFinished();
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    const int sets = stack->undoSetCount();
    // Asks through the interface the core uses, not through the window. The call returns while the
    // dialog is still open, so the test can operate it.
    DialogsInterface::instance()->showDurationSettingsDialog({box->getDurationRectangle()});
    const QPointer<DurationRectSettingsDialog> dialog =
        window().findChild<DurationRectSettingsDialog*>();
    ASSERT_FALSE(dialog.isNull());
    // Gives apply() a real change to record.
    dialog->shiftSpin()->setValue(3);
    dialog->apply();
    EXPECT_EQ(stack->undoSetCount(), sets + 1);
    // Without the closing call on the document the set would still be recording, and later edits
    // would join it.
    EXPECT_FALSE(stack->recording());
    dialog->close();
    // The closed dialog is deleted once pending events have run, so the pointer is checked after
    // that.
    settle();
    EXPECT_TRUE(dialog.isNull());
}
