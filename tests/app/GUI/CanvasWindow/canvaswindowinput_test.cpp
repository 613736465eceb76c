/*
 * Sends mouse, wheel, key and drag-and-drop events to a canvas window and checks what they do to
 * the scene, the view transform, the pointer and the shown messages. One fixture sets up a scene
 * in a window and routes keys through the key-focus target, which its set-up has to choose first.
 * Events go either straight to the widget or through the window's handle, where Qt itself picks
 * the receiver. A second fixture adds a rectangle and a circle tied by an expression, so that a
 * script can run out of time in the middle of a drag. Document mode, menu hook, override cursor
 * and script time limit outlive a single test, so the tear-downs put them back.
 */
#include "app/GUI/canvaswindowfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/circle.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Expressions/expression.h"
#include "Expressions/scriptwatchdog.h"
#include "boxesclipboard.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "importhandler.h"
#include "modalhooks.h"
#include "support/kelotest.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace {

using kelotest::CanvasWindowTest;

// The small helpers each send one event. The mode is set before the scene and the window are made,
// so each test starts with the box transform tool.
class CanvasWindowInputTest : public CanvasWindowTest
{
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        document().setCanvasMode(CanvasMode::boxTransform);
        mScene = newScene(1920, 1080);
        mWindow = newWindow(mScene, 1000, 600);
        showAndWait(mWindow);
        // The key helper names no window when it hands over an event, so the receiver is whichever
        // target is current here.
        KeyFocusTarget::KFT_sSetCurrentTarget(mWindow);
        mWindow->KFT_setFocus();
    }
    void TearDown() override
    {
        // A test's hook may hold references to that test's locals, so it must be gone before they
        // could be used again.
        ModalHooks::sSetMenuHook({});
        // The override cursor belongs to the whole application. A test that stops between a press
        // and its release would otherwise leave the closed hand for the next one.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // Some tests end in another mode, such as drawPath or pointTransform.
        document().setCanvasMode(CanvasMode::boxTransform);
        CanvasWindowTest::TearDown();
    }

    // Rounds to whole pixels, so mapping the result back can miss the scene point by up to half a
    // pixel on each axis.
    QPoint widgetPos(const QPointF& scenePos) const
    {
        return mWindow->getViewTransform().map(scenePos).toPoint();
    }
    // Moves the real pointer, which the mouse helper's events do not, and waits until the system
    // reports it there. The assertion leaves only this helper: the test is marked failed but goes
    // on.
    void moveCursorTo(const QPoint& pos)
    {
        const QPoint global = mWindow->mapToGlobal(pos);
        QCursor::setPos(global);
        ASSERT_TRUE(kelotest::waitUntil([&]() { return QCursor::pos() == global; }));
    }
    // Delivers the event synchronously and directly to the window, past Qt's choice of a receiver.
    // The first button is the one that changed, none for a move; the second argument is what is
    // held after the event, so a release of the sole button passes none.
    void mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, mWindow->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(mWindow, &event);
    }
    // as the main window routes a key: to the key-focus targets, then the action ends
    bool key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false,
             QEvent::Type type = QEvent::KeyPress)
    {
        // The action is finished whether or not a target took the key; the result tells which of
        // the two it was.
        QKeyEvent event(type, code, modifiers, QString(), autoRepeat);
        const bool used = KeyFocusTarget::KFT_sHandleKeyEvent(&event);
        document().actionFinished();
        return used;
    }
    int boxCount() const { return mScene->getContainedBoxesCount(); }

    Canvas* mScene = nullptr;
    CanvasWindow* mWindow = nullptr;
};

TEST_F(CanvasWindowInputTest, RightDragPansWithTheClosedHandAndGivesTheSceneNothing)
{
    int menus = 0;
    // Counts the requests for a menu and answers null, as if no entry had been chosen.
    ModalHooks::sSetMenuHook([&](QMenu*, const QPoint&) {
        menus++;
        return nullptr;
    });
    // Held by value, since the pan changes the window's transform.
    const QMatrix before = mWindow->getViewTransform();
    // with mouse tracking the pointer's moves come before its press
    mouse(QEvent::MouseMove, {300, 200}, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {340, 230}, Qt::NoButton, Qt::RightButton);
    // Asserted, not just expected, because the next line dereferences it.
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    mouse(QEvent::MouseMove, {360, 250}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {360, 250}, Qt::RightButton, Qt::NoButton);

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(menus, 0);
    // The pan covers the whole way from the press, including the move that started it: 360 - 300 =
    // 60 across and 250 - 200 = 50 down. The view's translation is in pixels, so the scale plays
    // no part.
    EXPECT_NEAR(mWindow->getViewTransform().dx() - before.dx(), 60, 1e-9);
    EXPECT_NEAR(mWindow->getViewTransform().dy() - before.dy(), 50, 1e-9);

    // a right click without moving is the scene's: it opens its menu
    mouse(QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {300, 200}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(menus, 1);
}

TEST_F(CanvasWindowInputTest, WheelZoomsAboutTheCursorAndAZeroStepDoesNothing)
{
    const QPointF cursor(420, 260);
    // The step is given as the angle delta with an empty pixel delta, as from a plain mouse wheel,
    // where 120 is one notch.
    const auto wheel = [&](int delta) {
        QWheelEvent event(cursor, mWindow->mapToGlobal(cursor.toPoint()), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mWindow, &event);
    };
    // Taken once before the first step. Each later step is checked against this same scene point,
    // so drift that adds up over the steps would show as well.
    const QPointF underCursor = mWindow->mapToCanvasCoord(cursor);
    const qreal scale = mWindow->getViewTransform().m11();
    struct Step
    {
        int delta;
        qreal factor;
    };
    qreal expected = scale;
    // The factors multiply up: a start scale of 1 becomes 1.1, then 1.1 * 0.9 = 0.99, and stays
    // 0.99 for the zero step. A notch in and a notch out do not lead back to the start.
    for (const Step step : {Step{120, 1.1}, Step{-120, 0.9}, Step{0, 1}}) {
        SCOPED_TRACE(step.delta);
        const QMatrix before = mWindow->getViewTransform();
        wheel(step.delta);
        expected *= step.factor;
        EXPECT_NEAR(mWindow->getViewTransform().m11(), expected, 1e-12);
        const QPointF shown = mWindow->getViewTransform().map(underCursor);
        EXPECT_NEAR(shown.x(), cursor.x(), 1e-9);
        EXPECT_NEAR(shown.y(), cursor.y(), 1e-9);
        // Compared as a whole and not within the tolerances above: a zero step has to leave the
        // matrix as it was.
        if (step.delta == 0) {
            EXPECT_EQ(mWindow->getViewTransform(), before);
        }
    }
}

TEST_F(CanvasWindowInputTest, KeyboardMoveStartsAtTheCursorAndEndsWithTheLeftReleaseAsOneStep)
{
    Circle* const circle = addCircle(mScene, {500, 400}, 60, Qt::red);
    mScene->addBoxToSelection(circle);
    // Closes the set-up as an action of its own, so that the single undo further down takes back
    // the move and not the circle.
    document().actionFinished();
    const QPointF start = circle->getAbsolutePos();
    const qreal scale = mWindow->getViewTransform().m11();
    // The move is measured from where the real pointer is when the key arrives, so the pointer has
    // to be in place first.
    moveCursorTo({300, 200});

    EXPECT_TRUE(key(Qt::Key_G));
    EXPECT_TRUE(mWindow->isMouseGrabbing());
    mouse(QEvent::MouseMove, {340, 220}, Qt::NoButton, Qt::NoButton);
    // The pointer went 40 and 20 pixels, and dividing by the view's scale gives scene units: at a
    // scale of 0.5 that would be 80 and 40.
    const QPointF moved = start + QPointF(40, 20) / scale;
    EXPECT_NEAR(circle->getAbsolutePos().x(), moved.x(), 1e-6);
    EXPECT_NEAR(circle->getAbsolutePos().y(), moved.y(), 1e-6);

    // the press is ignored; the release ends the move
    mouse(QEvent::MouseButtonPress, {340, 220}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(mWindow->isMouseGrabbing());
    EXPECT_TRUE(mScene->isTransformRunning());
    mouse(QEvent::MouseButtonRelease, {340, 220}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(mWindow->isMouseGrabbing());
    EXPECT_FALSE(mScene->isTransformRunning());
    EXPECT_NEAR(circle->getAbsolutePos().x(), moved.x(), 1e-6);

    // One undo goes all the way back to the start, though the move took a key, a mouse move, a
    // press and a release.
    mScene->undo();
    EXPECT_NEAR(circle->getAbsolutePos().x(), start.x(), 1e-6);
    EXPECT_NEAR(circle->getAbsolutePos().y(), start.y(), 1e-6);
    mScene->redo();
    EXPECT_NEAR(circle->getAbsolutePos().x(), moved.x(), 1e-6);
}

// A quick drag brings the press, few moves and the release: the band still spans from the
// press to the release, and selects what a slow drag over the same place selects.
TEST_F(CanvasWindowInputTest, ARubberBandSelectsAllInsideItHoweverFewMovesTheDragHas)
{
    // The circles lie around y 500 and the path fills y 750 to 900. The first band covers y 350 to
    // 650 and the second y 700 to 950, both from x 450 to 1150, so each encloses its own targets
    // and stays clear of the others.
    Circle* const a = addCircle(mScene, {600, 500}, 60, Qt::red);
    Circle* const b = addCircle(mScene, {1000, 500}, 60, Qt::blue);
    const auto path = SelfRef::sCreate<SmartVectorPath>();
    kPath outline;
    outline.addRect(kRect::fromXYWH(500, 750, 600, 150));
    path->loadSkPath(outline);
    path->getFillSettings()->setPaintType(PaintType::flat);
    mScene->addContained(path);
    a->prp_setName("left");
    b->prp_setName("right");
    path->prp_setName("below");
    document().actionFinished();
    // the band finds boxes by their drawn bounds
    kelotest::pointOn(mWindow, a);
    kelotest::pointOn(mWindow, b);
    kelotest::pointOn(mWindow, path.get());
    // Puts the selection into one string, so a failure shows the names and the point count
    // together. The order counts too: "right" was added after "left" and is expected before it.
    const auto selected = [&]() {
        QStringList names;
        for (BoundingBox* const box : mScene->getSelectedBoxes())
            names << box->prp_getName();
        return (names.join(", ") + QString(", %1 points").arg(mScene->getPointsSelectionCount()))
            .toStdString();
    };
    const struct
    {
        const char* what;
        CanvasMode mode;
        // Given as x, y, width and height. The four points expected in the second case are the
        // corners of the rectangle in the path.
        QRectF band;
        std::string expected;
    } cases[] = {
        {"two circles", CanvasMode::boxTransform, {450, 350, 700, 300}, "right, left, 0 points"},
        {"the nodes of the selected path",
         CanvasMode::pointTransform,
         {450, 700, 700, 250},
         "below, 4 points"},
    };
    kelotest::MouseDriver mouse(mWindow);
    for (const auto& c : cases) {
        // With 30 moves the pointer passes evenly spaced places. With one, the only move lands on
        // the far corner at once, and the result has to be the same.
        for (const int moves : {30, 1}) {
            SCOPED_TRACE(QString("%1, %2 moves").arg(c.what).arg(moves).toStdString());
            // Each run sets its mode and selection afresh, so nothing is carried over from the run
            // before. In point mode the path has to be selected beforehand, because the band picks
            // nodes of selected boxes there.
            document().setCanvasMode(c.mode);
            mScene->clearBoxesSelection();
            if (c.mode == CanvasMode::pointTransform)
                mScene->addBoxToSelection(path.get());
            // The bottom right corner of a QRectF is exactly x + width and y + height, without the
            // one-pixel offset of QRect.
            const QPoint from = widgetPos(c.band.topLeft());
            const QPoint to = widgetPos(c.band.bottomRight());
            mouse.press(from);
            for (int i = 1; i <= moves; i++)
                mouse.move(from + (to - from) * i / moves);
            mouse.release(to);
            document().actionFinished();
            EXPECT_FALSE(mScene->isSelecting());
            EXPECT_EQ(selected(), c.expected);
        }
    }
}

// The keyboard move has no button held that could end it, so the mode change alone has to release
// the grab and put the circle back.
TEST_F(CanvasWindowInputTest, ToolModeChangeDuringAKeyboardTransformCancelsIt)
{
    Circle* const circle = addCircle(mScene, {500, 400}, 60, Qt::red);
    mScene->addBoxToSelection(circle);
    document().actionFinished();
    const QPointF start = circle->getAbsolutePos();
    moveCursorTo({300, 200});
    ASSERT_TRUE(key(Qt::Key_G));
    mouse(QEvent::MouseMove, {380, 260}, Qt::NoButton, Qt::NoButton);
    // Without this check the comparison with the start at the end would also pass if the move had
    // never begun.
    ASSERT_NE(circle->getAbsolutePos(), start);

    document().setCanvasMode(CanvasMode::drawPath);

    EXPECT_FALSE(mWindow->isMouseGrabbing());
    EXPECT_FALSE(mScene->isTransformRunning());
    EXPECT_NEAR(circle->getAbsolutePos().x(), start.x(), 1e-6);
    EXPECT_NEAR(circle->getAbsolutePos().y(), start.y(), 1e-6);
}

// The window shows the pointer of the mode's tool, also for a scene made after the window,
// which hears of a new mode after it.
TEST_F(CanvasWindowInputTest, TheCursorIsTheModesTools)
{
    // The arrow's mode comes last on purpose of the check: the set-up already chose it, so only
    // after other tools does it show that the pointer changes back.
    const struct
    {
        CanvasMode mode;
        const char* image; // none: the arrow
        QPoint hotSpot;    // (-1, -1): the image's middle
    } cases[] = {
        {CanvasMode::pointTransform, ":/cursors/cursor-node.xpm", {0, 0}},
        {CanvasMode::pathCreate, ":/cursors/cursor-pen.xpm", {4, 4}},
        {CanvasMode::drawPath, ":/cursors/cursor-pencil.xpm", {4, 4}},
        {CanvasMode::paint, ":/cursors/cursor_crosshair_open.png", {-1, -1}},
        {CanvasMode::circleCreate, ":/cursors/cursor-ellipse.xpm", {4, 4}},
        {CanvasMode::rectCreate, ":/cursors/cursor-rect.xpm", {4, 4}},
        {CanvasMode::textCreate, ":/cursors/cursor-text.xpm", {4, 4}},
        {CanvasMode::nullCreate, ":/cursors/cursor-pen.xpm", {4, 4}},
        {CanvasMode::pickFillStroke, ":/cursors/cursor_color_picker.png", {2, 20}},
        {CanvasMode::boxTransform, nullptr, {}},
    };
    // The cases run on this newer scene; the fixture's own is no longer the one shown.
    mWindow->setCurrentCanvas(newScene(640, 360));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        document().setCanvasMode(c.mode);
        const QCursor cursor = mWindow->cursor();
        if (!c.image) {
            EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
            continue;
        }
        const QImage expected = QPixmap(c.image).toImage();
        // Two null images compare equal, so an image that failed to load would let the next check
        // pass for nothing.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(cursor.pixmap().toImage(), expected);
        // The middle is found with integer division, as Qt does for a cursor without a given hot
        // spot: a width of 33 gives 16.
        const QPoint hotSpot = c.hotSpot == QPoint(-1, -1)
                                   ? QPoint(expected.width() / 2, expected.height() / 2)
                                   : c.hotSpot;
        EXPECT_EQ(cursor.hotSpot(), hotSpot);
    }
}

TEST_F(CanvasWindowInputTest, HeldCtrlVPastesOnceAndHeldDeleteKeepsDeleting)
{
    Circle* const a = addCircle(mScene, {300, 300}, 40, Qt::red);
    Circle* const b = addCircle(mScene, {600, 300}, 40, Qt::blue);
    mScene->addBoxToSelection(a);
    ASSERT_TRUE(key(Qt::Key_C, Qt::ControlModifier));
    ASSERT_TRUE(document().getBoxesClipboard());

    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    // the repeats are not the canvas's keys at all
    EXPECT_FALSE(key(Qt::Key_V, Qt::ControlModifier, true));
    EXPECT_FALSE(key(Qt::Key_V, Qt::ControlModifier, true));
    // The two circles and a single pasted copy.
    EXPECT_EQ(boxCount(), 3);

    // Leaves just the first circle selected, so that Delete takes one box whatever the paste had
    // selected.
    mScene->clearBoxesSelection();
    mScene->addBoxToSelection(a);
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(boxCount(), 2);
    // Sent as an auto-repeat, which Delete accepts while paste does not. The count goes from 3 to
    // 2 to 1, and the pasted copy is what remains.
    mScene->addBoxToSelection(b);
    EXPECT_TRUE(key(Qt::Key_Delete, Qt::NoModifier, true));
    EXPECT_EQ(boxCount(), 1);
}

TEST_F(CanvasWindowInputTest, WhileAPreviewPlaysNoKeyIsUsed)
{
    Circle* const a = addCircle(mScene, {300, 300}, 40, Qt::red);
    mScene->addBoxToSelection(a);
    mScene->setPreviewing(true);
    EXPECT_FALSE(key(Qt::Key_Delete));
    EXPECT_FALSE(key(Qt::Key_G));
    EXPECT_FALSE(key(Qt::Key_W));
    // The effects are checked after the preview has ended: the circle is still there and no move
    // has grabbed the mouse.
    mScene->setPreviewing(false);
    EXPECT_EQ(boxCount(), 1);
    EXPECT_FALSE(mWindow->isMouseGrabbing());
}

// Makes a circle of any file with the suffix, counting what it was given.
class CircleImporter : public kImporter
{
public:
    // Mutable because the import method that fills it is const.
    mutable QStringList imported;

    bool supports(const QFileInfo& fileInfo) const override
    {
        return fileInfo.suffix() == "kelotestcircle";
    }
    // Reads nothing from the file and leaves the given canvas alone; the caller gets the circle
    // and places it.
    qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas*) const override
    {
        imported << fileInfo.fileName();
        const auto circle = SelfRef::sCreate<Circle>();
        circle->setRadius(25);
        return circle;
    }
};

TEST_F(CanvasWindowInputTest, DroppedFilesMakeTheSceneActiveAndTheFirstLandsAtTheDropPoint)
{
    std::unique_ptr<ImportHandler> handler;
    // An instance that exists already is used as it is. Otherwise the local pointer owns a new one
    // until the test ends.
    if (!ImportHandler::sInstance)
        handler = std::make_unique<ImportHandler>();
    // Shared, so the test can still read the list of imported names after handing the importer
    // over.
    const auto importer = std::make_shared<CircleImporter>();
    ImportHandler::sInstance->addImporter(importer);
    QList<QUrl> urls;
    for (const QString name : {"first.kelotestcircle", "second.kelotestcircle"}) {
        QFile file(kelotest::homeDir() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file stays empty, since the importer looks only at its name, and it is closed when
        // the loop body ends.
        urls << QUrl::fromLocalFile(file.fileName());
    }
    Canvas* const other = newScene();
    // Another scene is made active first, so that the check after the drag enter shows a real
    // switch to the window's scene.
    document().setActiveScene(other);
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(640, 380);

    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mWindow, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(document().getActiveScene(), mScene);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mWindow, &drop);

    // Both URLs are in the data, yet only the first is expected to reach the importer.
    EXPECT_EQ(importer->imported, QStringList{"first.kelotestcircle"});
    ASSERT_EQ(boxCount(), 1);
    const BoundingBox* const box = mScene->getContainedBoxes().first();
    // The drop point is in widget pixels, so it is mapped into the scene before it is compared
    // with the box.
    const QPointF expected = mWindow->mapToCanvasCoord(at);
    EXPECT_NEAR(box->getAbsolutePos().x(), expected.x(), 1e-6);
    EXPECT_NEAR(box->getAbsolutePos().y(), expected.y(), 1e-6);
    EXPECT_EQ(mScene->getCurrentFrame(), 0);
}

TEST_F(CanvasWindowInputTest, FailureInAHandlerIsReportedOnceAndEndsThere)
{
    kelotest::clearShownMessages();
    ModalHooks::sSetMenuHook(
        [](QMenu*, const QPoint&) -> QAction* { throw std::runtime_error("menu failed"); });
    mouse(QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {300, 200}, Qt::RightButton, Qt::NoButton);
    // One message for the press and release together. The assertion also keeps the next line from
    // reading an empty list.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("menu failed"));
    EXPECT_FALSE(mWindow->isMouseGrabbing());
}

// A circle whose x follows the rectangle A's position through a script that never ends once
// A is past 200, dragged there with the select tool through the window, as the pointer does.
class ScriptDuringADragTest : public CanvasWindowInputTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the scene and window used below.
        CanvasWindowInputTest::SetUp();
        // The limit is static, so the old value is kept for the tear-down. A short one ends the
        // endless loop quickly.
        mOldLimit = ScriptWatchdog::sTimeLimit();
        ScriptWatchdog::sSetTimeLimit(50);
        // Named and added to the scene before the expression is made, since the expression refers
        // to it as A.
        mRectangle = SelfRef::sCreate<RectangleBox>();
        mRectangle->prp_setName("A");
        mRectangle->setTopLeftPos({400, 400});
        mRectangle->setBottomRightPos({600, 560});
        mScene->addContained(mRectangle);
        Circle* const circle = addCircle(mScene, {1200, 700}, 60, Qt::red);
        QrealAnimator* const x =
            circle->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        // At a p[0] of 150 the script returns 450. Exactly 200 still returns 500; anything above
        // loops until the watchdog stops it.
        x->setExpression(
            Expression::sCreate("p = A.transform.translation", "",
                                "if (p[0] > 200) { while (true) {} } return p[0] + 300;", x,
                                Expression::sQrealAnimatorTester));
        ASSERT_TRUE(x->hasValidExpression());
        document().actionFinished();
        mWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
        // From here on the list holds only what the drag itself causes.
        kelotest::clearShownMessages();
    }
    void TearDown() override
    {
        ScriptWatchdog::sSetTimeLimit(mOldLimit);
        CanvasWindowInputTest::TearDown();
    }

    // Events sent to this handle take Qt's normal way through the window, so mouse grabs and modal
    // boxes affect who gets them, unlike with the direct helper.
    QWindow* handle() const { return mWindow->windowHandle(); }
    // presses on A and moves it right by the scene distance, in steps
    void pressAndMove(const qreal by)
    {
        // The distance is turned into whole pixels: 300 scene units at a scale of 0.5 are 150
        // pixels, in ten moves of 15. The end point is stored for the release, so that has to come
        // after this call.
        mStart = mRectangle->getAbsolutePos();
        mFrom = kelotest::pointOn(mWindow, mRectangle.get());
        mTo = mFrom + QPoint(qRound(by * mWindow->getViewTransform().m11()), 0);
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, mFrom);
        for (int step = 1; step <= 10; step++)
            QTest::mouseMove(handle(), mFrom + (mTo - mFrom) * step / 10);
    }
    void release() { QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, mTo); }

    qsptr<RectangleBox> mRectangle;
    QPointF mStart;
    QPoint mFrom;
    QPoint mTo;
    int mOldLimit = 0;
};

// The script's failure neither stops the drag nor breaks into it: it is told once, when the
// rectangle is let go where the pointer left it.
TEST_F(ScriptDuringADragTest, ATimeoutIsToldOnceWhenTheDragEnds)
{
    pressAndMove(300);
    EXPECT_TRUE(mWindow->isMouseGrabbing());
    // The button is still down, so a box now would break into the drag.
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    // more of the drag after the failure
    QTest::mouseMove(handle(), mTo + QPoint(10, 0));
    QTest::mouseMove(handle(), mTo);
    release();
    EXPECT_FALSE(mWindow->isMouseGrabbing());
    EXPECT_FALSE(mScene->isTransformRunning());
    // Worked out from the pixels really travelled and not from 300, because the distance was
    // rounded to whole pixels.
    const QPointF moved = mWindow->mapToCanvasCoord(mTo) - mWindow->mapToCanvasCoord(mFrom);
    EXPECT_NEAR(mRectangle->getAbsolutePos().x(), mStart.x() + moved.x(), 1e-6);
    EXPECT_NEAR(mRectangle->getAbsolutePos().y(), mStart.y(), 1e-6);

    // The message may come only once the event loop runs again, so it is waited for. The further
    // 200 ms give a second one time to appear before the count is checked.
    ASSERT_TRUE(kelotest::waitUntil([] { return !kelotest::shownMessages().isEmpty(); }));
    QTest::qWait(200);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Script timed out after 50 ms"))
        << kelotest::shownMessages().first().text.toStdString();
}

// The real box: its "Show Details..." and its OK take clicks of the pointer.
TEST_F(ScriptDuringADragTest, TheBoxTakesTheClicks)
{
    // Taking the hook away lets a real message box open. The guard puts it back on every way out,
    // a failed assertion included.
    const MessageBoxHook recording = gSetMessageBoxHook(nullptr);
    const auto restore = qScopeGuard([&] { gSetMessageBoxHook(recording); });
    int boxes = 0;
    bool detailsShown = false;
    bool closedByClick = false;
    QPointer<QMessageBox> open;
    int clicks = 0;
    // as the window system delivers a click: while a widget holds the pointer, to its window
    const auto click = [](QWidget* const button) {
        // A grab left over from the drag would send the click to the grabber's window and so away
        // from the box, which is the case this test is to notice.
        QWidget* const grabber = QWidget::mouseGrabber();
        QWidget* const target = grabber ? grabber->window() : button->window();
        const QPoint global = button->mapToGlobal(button->rect().center());
        QTest::mouseClick(target->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          target->mapFromGlobal(global));
    };
    // A timer fires in whatever event loop is running, the box's own included, so it can click
    // while the box blocks the code that opened it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // A box not seen before is counted and gets a fresh number of clicks. The guarded pointer
        // turns null when the box is destroyed, which the wait at the end relies on.
        if (box != open) {
            open = box;
            boxes++;
            clicks = 0;
        }
        QAbstractButton* details = nullptr;
        for (QAbstractButton* const button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                details = button;
        }
        // The text edit holds the details; its visibility shows whether the click on the details
        // button arrived.
        QTextEdit* const text = box->findChild<QTextEdit*>();
        if (details && text && !text->isVisible() && clicks < 3) {
            clicks++;
            click(details);
            detailsShown = text->isVisible();
            return;
        }
        // Both buttons share the count: after one click on the details, five are left for OK;
        // after three that failed, three. Then the box is closed without a click and the flag
        // stays false.
        if (clicks < 6) {
            clicks++;
            click(box->button(QMessageBox::Ok));
            closedByClick = !box->isVisible();
            return;
        }
        // the clicks went elsewhere: the box goes as Return would close it
        box->done(QMessageBox::Ok);
    });
    // Started before the drag, so it is already running if the box opens during the release.
    watch.start(20);

    pressAndMove(300);
    release();
    // Done once a box has been seen and has been destroyed again.
    ASSERT_TRUE(kelotest::waitUntil([&] { return boxes > 0 && !open; }));
    QTest::qWait(200);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(detailsShown);
    EXPECT_TRUE(closedByClick);
    EXPECT_FALSE(mWindow->isMouseGrabbing());
    EXPECT_FALSE(mScene->isTransformRunning());
}

} // namespace
