/*
 * Drives the main window with simulated clicks and key presses, and checks that the toolbar, the
 * first dock and the canvas follow the mode and the undo history. One helper compares the window
 * with a mode number after each way of reaching it: start-up, mode button, function key. The tests
 * of the empty frame command then look at the keys of a painted surface, before and after an undo.
 * The last of them also compares grabbed pictures of the canvas, so it settles the window or waits
 * before each comparison, and ends by saving, closing and reading the project back.
 */
#include "Boxes/paintbox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/MainWindow/mainwindow.h"
#include "GUI/actionbutton.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/switchbutton.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/qtprinters.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using MainWindowToolBarTest = kelotest::CommandsTest;

// What the toolbar shows in a mode: one checked mode button, and the commands
// of the mode.
void expectToolBarOfMode(MainWindow& window, const int mode)
{
    // The mode number doubles as the button's index: in mode 4, button 4 must report 1 and the
    // other nine 0. Reordering the buttons or the mode enum breaks this.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(window.modeButton(i)->getState(), i == mode ? 1 : 0) << mode << " " << i;
    EXPECT_EQ(window.fontsEntry()->isVisible(), mode == 0) << mode;
    // Checked before the loop, which would pass without looking at anything if the list were
    // empty. A node command added to the toolbar changes this number.
    ASSERT_EQ(window.nodeEntries().count(), 11);
    for (QAction* const entry : window.nodeEntries())
        EXPECT_EQ(entry->isVisible(), mode == 1) << mode;
    EXPECT_EQ(window.newEmptyFrameEntry()->isVisible(), mode == 4) << mode;
    // The first dock swaps its content: the paint colour widget sits there in mode 4 and must not
    // be there in the other modes, so the comparison works both ways.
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
    // The second 8 presses the button of the mode already set: it must stay checked and not toggle
    // off.
    for (const int mode : {1, 4, 9, 0, 2, 3, 5, 6, 7, 8, 8}) {
        QTest::mousePress(window().modeButton(mode), Qt::LeftButton);
        QTest::mouseRelease(window().modeButton(mode), Qt::LeftButton);
        EXPECT_EQ(int(document().getCanvasMode()), mode);
        expectToolBarOfMode(window(), mode);
    }
}

TEST_F(MainWindowToolBarTest, AFunctionKeyActsAsItsModeButton)
{
    // F5 leads to mode 4 and F2 to mode 1, so the key's number is one above the button's index.
    QTest::keyClick(&window(), Qt::Key_F5);
    expectToolBarOfMode(window(), 4);
    QTest::keyClick(&window(), Qt::Key_F2);
    expectToolBarOfMode(window(), 1);
}

TEST_F(MainWindowToolBarTest, SizesFollowTheSettings)
{
    QToolBar* const toolBar = window().findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    // No events are processed between the setting and the check, so the toolbar has to take the
    // new size within the call to set.
    kSizesUI::button.set(30);
    EXPECT_EQ(toolBar->iconSize(), QSize(30, 30));
    kSizesUI::widget.set(25);
    // The bar is two widget sizes high: 25 gives 50. The maximum follows too, so that a layout
    // cannot stretch the bar.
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
    // The red picture becomes the key of frame 0, the one that must still be painted after the
    // command has run at frame 6.
    surface->loadPixmap(red);
    surface->anim_saveCurrentValueAsKey();
    scene->addBoxToSelection(box.get());
    scene->anim_setAbsFrame(6);
    // Closes the set-up as a step of its own, so that the single undo further down takes back the
    // button's work and not the box.
    document().actionFinished();
    QTest::keyClick(&window(), Qt::Key_F5);
    ASSERT_EQ(document().getCanvasMode(), CanvasMode::paint);
    QToolBar* const toolBar = window().findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    // The press goes to the widget the toolbar made for the action, not to the action itself, so
    // the way from the button to the command is tested as well.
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
    // A missing key and a key with an empty picture both read as false, so the test asserts that
    // the key at 6 exists before it asks whether that key is painted.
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

// What the canvas draws inside its focus frame.
QImage drawn(CanvasWindow* view)
{
    // One fixed pixel format for every grab, whatever the framebuffer gives. Cutting four pixels
    // off each side turns a 100 by 80 grab into 92 by 72 and keeps a change of focus out of the
    // comparison.
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    return frame.copy(frame.rect().adjusted(4, 4, -4, -4));
}

// The pixels of two pictures of the canvas that differ by more than a rounding.
int differingPixels(const QImage& a, const QImage& b)
{
    // Both pictures must have the same size, since b is read at the coordinates of a. The view
    // must therefore not be resized between two grabs that are compared.
    int count = 0;
    for (int row = 0; row < a.height(); row++) {
        for (int column = 0; column < a.width(); column++) {
            const QRgb p = a.pixel(column, row);
            const QRgb q = b.pixel(column, row);
            // The channel that differs most decides for the pixel: a red of 10 against 26 is 16
            // apart and passes, 10 against 27 counts.
            const int most = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                  qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            count += most > 16 ? 1 : 0;
        }
    }
    return count;
}

// Waits until the canvas draws the picture; the count of differing pixels seen last when
// it does not.
::testing::AssertionResult canvasShows(CanvasWindow* view, const QImage& picture)
{
    int seen = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Written on each try, so that after a timeout the failure message holds the count of
            // the last grab.
            seen = differingPixels(drawn(view), picture);
            return seen == 0;
        },
        5000);
    if (shown)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen << " pixels differ";
}

// A stroke painted in a new box, hidden by "New Empty Frame" and that undone with Ctrl+Z: the
// canvas draws the stroke again, also after going to another frame and back, and the saved
// project holds it, with no key.
TEST_F(MainWindowToolBarTest, UndoingANewEmptyFrameOverAStrokeShowsTheStrokeAgain)
{
    QTemporaryDir dir;
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    const auto view = window().findChild<CanvasWindow*>();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(&window(), Qt::Key_F5);
    ASSERT_EQ(document().getCanvasMode(), CanvasMode::paint);
    document().setBrushColor(Qt::black);
    kelotest::MouseDriver mouse(view);
    const QPoint start = view->rect().center() - QPoint(100, 0);
    const QPoint end = start + QPoint(200, 0);
    // the pointer rests where the stroke ends, in every picture
    mouse.move(end);
    settle();
    // Serves twice: to tell that the stroke has appeared, and later that the new frame hides it.
    const QImage blank = drawn(view);

    mouse.press(start);
    // A zigzag of 39 moves, 5 pixels apart and 12 above or below the line, from 5 to 195. It
    // covers far more than the 100 pixels asked for below.
    for (int step = 1; step < 40; step++)
        mouse.move(start + QPoint(5 * step, step % 2 ? 12 : -12));
    mouse.release(end);
    settle();
    ASSERT_EQ(scene->getContainedBoxesCount(), 1);
    const auto box = scene->getContainedBoxes().first()->toPaintBox();
    ASSERT_NE(box, nullptr);
    AnimatedSurface* const surface = box->getSurface();
    // The stroke lives in the base surface with no key. This is the state the undo has to bring
    // back, not merely a key with the same picture.
    ASSERT_FALSE(surface->anim_hasKeys());
    const QImage painting = surface->getBaseSurface()->toImage(false);
    ASSERT_FALSE(painting.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return differingPixels(drawn(view), blank) > 100; }))
        << "the stroke is drawn";
    // The reference picture is taken once the queued tasks are done, so that later grabs are not
    // compared with a half-finished drawing.
    TaskScheduler::sInstance->waitTillFinished();
    settle();
    const QImage painted = drawn(view);

    QToolBar* const toolBar = window().findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    QWidget* const button = toolBar->widgetForAction(window().newEmptyFrameEntry());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // the stroke keeps the first frame, the empty one is the next, where the scene goes
    ASSERT_EQ(surface->anim_getKeyCount(), 2);
    ASSERT_EQ(scene->anim_getCurrentAbsFrame(), 1);
    EXPECT_TRUE(canvasShows(view, blank)) << "the new frame is empty";

    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(surface->anim_hasKeys());
    // The two texts show that the command was one step: what comes next to undo is already the
    // stroke's box.
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Insert Paint Box");
    EXPECT_EQ(scene->getUndoRedoStack()->redoText(), "Redo New Empty Frame");
    EXPECT_TRUE(canvasShows(view, painted));
    // The undo leaves the scene at frame 1, so Right leads to 2 and two presses of Left to 0.
    QTest::keyClick(&window(), Qt::Key_Right);
    ASSERT_EQ(scene->anim_getCurrentAbsFrame(), 2);
    EXPECT_TRUE(canvasShows(view, painted));
    QTest::keyClick(&window(), Qt::Key_Left);
    QTest::keyClick(&window(), Qt::Key_Left);
    ASSERT_EQ(scene->anim_getCurrentAbsFrame(), 0);
    EXPECT_TRUE(canvasShows(view, painted));

    const QStringList saved = {dir.filePath("undone.kl"), dir.filePath("undone.xkl")};
    for (const QString& path : saved)
        window().saveFile(path);
    // The scene, box and surface above belong to the project closed here. The loop compares only
    // with the image kept in painting.
    ASSERT_TRUE(window().closeProject());
    for (const QString& path : saved) {
        SCOPED_TRACE(path.toStdString());
        window().openFile(path);
        ASSERT_EQ(document().getScenes().count(), 1);
        Canvas* const read = document().getScenes().first().get();
        ASSERT_EQ(read->getContainedBoxesCount(), 1);
        const auto readBox = read->getContainedBoxes().first()->toPaintBox();
        ASSERT_NE(readBox, nullptr);
        EXPECT_EQ(readBox->getSurface()->anim_getKeyCount(), 0);
        // Compared exactly, without the tolerance used for the canvas, because the stored pixels
        // must survive the file unchanged.
        EXPECT_EQ(readBox->getSurface()->getSurface(0)->toImage(false), painting);
        ASSERT_TRUE(window().closeProject());
    }
}

} // namespace
