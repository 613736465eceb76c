/*
 * Sends mouse and key input to a KeysView and checks what becomes of the keys, the selection, the
 * duration ranges, the undo stack and the painted pixels. The view takes its rows from a box list,
 * so the fixtures first fill and expand the list, then build the view on it, and destroy the view
 * before the list. Pointer positions are computed from frames at 10 px a frame. A gesture runs
 * from press or shortcut through moves to a release, Return or a cancel, and the cases check that
 * it ends as one undo step or leaves no trace.
 */
#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/paintbox.h"
#include "Boxes/videobox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "GUI/Timeline/keysview.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Sound/kvideosound.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "keysclipboard.h"
#include "modalhooks.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/videoclips.h"
#include "undoredostack.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>

#include <cmath>

namespace {

using kelotest::BoxListTest;
using kelotest::MouseDriver;

// A keys view beside the list of a rectangle whose opacity has keys at 10 and 20, with the
// frames 0 to 50 at 10 px a frame.
class KeysViewTest : public BoxListTest
{
protected:
    void SetUp() override
    {
        BoxListTest::SetUp();
        box = addRectangle("box");
        opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
        addKey(10, 50);
        addKey(20, 80);
        expand(box);
        expand(box->getBoxTransformAnimator());
        view = std::make_unique<KeysView>(document(), list);
        view->setCurrentScene(scene);
        // The range 0 to 50 counts both ends, so 51 frames at 10 px are needed between margins of
        // 2h in all.
        showExposed(view.get(), {2 * h + 51 * 10, 300});
        view->setFramesRange({0, 50});
        row = rowFor(opacity);
        ASSERT_NE(row, nullptr);
    }
    void TearDown() override
    {
        // The view was built on the base fixture's document and list, so it goes before they do.
        view.reset();
        BoxListTest::TearDown();
    }
    void addKey(int frame, qreal value)
    {
        opacity->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, opacity));
    }
    // the widget point over the frame on the opacity row, dy below the row's top
    QPoint at(qreal frame) const { return at(frame, h / 2); }
    // frameToX gives a position on the view's axis, which starts h / 2 inside the widget. The
    // margin is added here to get a widget point.
    QPoint at(qreal frame, int dy) const
    {
        return QPoint(qRound(h / 2 + view->frameToX(frame)), row->y() + dy);
    }
    // Walks the frames in ascending order, so results compare equal whatever order the keys were
    // selected in.
    QList<int> selectedFrames() const
    {
        QList<int> frames;
        for (int f = 0; f <= 60; f++) {
            if (Key* const key = opacity->anim_getKeyAtRelFrame(f); key && key->isSelected())
                frames << f;
        }
        return frames;
    }
    // Searches well beyond the displayed 0 to 50, so a key that a faulty move threw out of view
    // still shows up in the list.
    QList<int> keyFrames() const
    {
        QList<int> frames;
        for (int f = -60; f <= 120; f++) {
            if (opacity->anim_getKeyAtRelFrame(f))
                frames << f;
        }
        return frames;
    }
    // Hands the event straight to the view's handler, independent of keyboard focus, and returns
    // whether the view used it.
    bool key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, k, modifiers, QString(), repeat);
        return view->KFT_keyPressEvent(&event);
    }

    const int h = 20;
    BoundingBox* box = nullptr;
    QrealAnimator* opacity = nullptr;
    BoxSingleWidget* row = nullptr;
    std::unique_ptr<KeysView> view;
};

TEST_F(KeysViewTest, FramesAndPixelsShareOneAxis)
{
    struct Case
    {
        int width;
        FrameRange range;
        qreal ppf;
    };
    // the keys view divides by the frame count max - min + 1
    for (const Case c : {Case{2 * h + 510, {0, 50}, 10}, Case{2 * h + 100, {10, 19}, 10},
                         Case{2 * h + 7, {0, 6}, 1}}) {
        // 510 px over 51 frames and 100 px over the ten frames 10 to 19 both give 10; 7 px over
        // seven frames give 1.
        view->setFixedWidth(c.width);
        view->setFramesRange(c.range);
        EXPECT_DOUBLE_EQ(view->getPixelsPerFrame(), c.ppf) << c.width;
        // frameToX points at the middle of a frame, so converting back yields half a frame more: 3
        // becomes 3.5.
        EXPECT_DOUBLE_EQ(view->xToFrame(view->frameToX(c.range.min + 3)), c.range.min + 3.5)
            << c.width;
        EXPECT_TRUE(view->hasFrameGeometry());
    }
    // an empty or reversed range, or a view narrower than its margins, has no axis
    for (const Case c : {Case{2 * h + 510, {40, 39}, 0}, Case{2 * h - 1, {0, 50}, 0}}) {
        // The range 40 to 39 counts 39 - 40 + 1 = 0 frames, and the width 2h - 1 is one pixel
        // short of the margins alone.
        view->setFixedWidth(c.width);
        view->setFramesRange(c.range);
        EXPECT_FALSE(view->hasFrameGeometry()) << c.width;
    }
}

TEST_F(KeysViewTest, KeysAreFoundOnlyInTheirBand)
{
    // KEY_RECT_SIZE 12 at h 20: rows answer for y mod h from 4 to 16
    struct Case
    {
        int dy;
        bool found;
    };
    for (const Case c : {Case{3, false}, Case{4, true}, Case{16, true}, Case{17, false}}) {
        // getKeyAtPos expects x on the view's axis, so the margin that at() adds is taken off
        // again; y stays as it is. The band is centred in the row: (20 - 12) / 2 = 4 px remain
        // above it.
        const QPoint p = at(10, c.dy) - QPoint(h / 2, 0);
        EXPECT_EQ(view->getKeyAtPos(p.x(), p.y()) != nullptr, c.found) << c.dy;
    }
}

// One click: the frames selected before it, where and with which modifiers it lands, and the
// frames selected once the button is up.
struct ClickCase
{
    const char* what;
    QList<int> before;
    qreal frame;
    Qt::KeyboardModifiers modifiers;
    QList<int> after;
};

TEST_F(KeysViewTest, ClicksShiftClicksAndRubberBandsSelect)
{
    // Keys stand at 10 and 20, so frame 30 serves as empty space.
    const ClickCase cases[] = {
        {"a click selects the key", {}, 10, Qt::NoModifier, {10}},
        {"a click on another key replaces", {10}, 20, Qt::NoModifier, {20}},
        {"Shift adds", {10}, 20, Qt::ShiftModifier, {10, 20}},
        {"Shift on a selected key takes it away", {10, 20}, 20, Qt::ShiftModifier, {10}},
        {"a click on one of several leaves it alone", {10, 20}, 10, Qt::NoModifier, {10}},
        {"a click on empty space clears", {10, 20}, 30, Qt::NoModifier, {}},
        {"Shift on empty space keeps", {10}, 30, Qt::ShiftModifier, {10}},
    };
    for (const ClickCase& c : cases) {
        // Each case builds its selection from nothing, so the order of the cases does not matter.
        view->clearKeySelection();
        for (const int f : c.before)
            view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(f));
        MouseDriver mouse(view.get());
        mouse.press(at(c.frame), Qt::LeftButton, c.modifiers);
        mouse.release(at(c.frame), Qt::LeftButton, c.modifiers);
        EXPECT_EQ(selectedFrames(), c.after) << c.what;
        EXPECT_FALSE(view->isPressed()) << c.what;
    }
    // a band over both keys, dragged right to left
    view->clearKeySelection();
    // The band starts at y 2, above the keys' band of 4 to 16, and ends at h - 2 = 18, below it.
    // From frame 25 to frame 5 it encloses both keys.
    MouseDriver mouse(view.get());
    mouse.press(at(25, 2));
    mouse.move(at(15, h - 2));
    mouse.move(at(5, h - 2));
    mouse.release(at(5, h - 2));
    EXPECT_EQ(selectedFrames(), (QList<int>{10, 20}));
}

TEST_F(KeysViewTest, DraggedKeysMoveByWholeFramesAndOneUndoStep)
{
    // Separates the edits made in SetUp from the drag, so that the count below grows by the drag
    // alone.
    scene->newUndoRedoSet();
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    MouseDriver mouse(view.get());
    mouse.press(at(10));
    // 1.4 frames round to 1, 2.6 to 3
    mouse.move(at(10) + QPoint(14, 0));
    EXPECT_EQ(keyFrames(), (QList<int>{11, 20}));
    // Measured from the press and not from the previous move: the key ends at 10 + 3 = 13 and not
    // at 11 + 3.
    mouse.move(at(10) + QPoint(26, 0));
    mouse.release(at(10) + QPoint(26, 0));
    EXPECT_EQ(keyFrames(), (QList<int>{13, 20}));
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 1);
    // A single undo takes back both moves, not just the last one.
    scene->undo();
    EXPECT_EQ(keyFrames(), (QList<int>{10, 20}));
}

// A press and release that leaves every key where it was is no edit: it records nothing and
// what Redo offered stays on offer; a drag that moves a key is one "KeyFrame Change".
TEST_F(KeysViewTest, AClickThatMovesNoKeyRecordsNothingAndKeepsRedo)
{
    // A gesture expected to leave the keys alone; path holds pixel offsets from the press, not
    // steps from one another.
    struct Case
    {
        const char* what;
        QList<int> selected;
        Qt::KeyboardModifiers modifiers;
        // the pointer's steps from the press on the key at 10 to the release
        QList<int> path;
        bool onBoxRow;
    };
    // At 10 px a frame, offsets of 3, -2 and 1 px round to no frame at all. The path 30, 0 does
    // move the key by three frames, but brings it back before the release.
    const Case cases[] = {
        {"a click", {}, Qt::NoModifier, {}, false},
        {"a click on a selected key", {10, 20}, Qt::NoModifier, {}, false},
        {"a Shift click adding the key", {20}, Qt::ShiftModifier, {}, false},
        {"a click on the box's row", {}, Qt::NoModifier, {}, true},
        {"a hand that shakes less than half a frame", {}, Qt::NoModifier, {3, -2, 1}, false},
        {"a drag away and back", {}, Qt::NoModifier, {30, 0}, false},
    };
    BoxSingleWidget* const boxRow = rowFor(box);
    ASSERT_NE(boxRow, nullptr);
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    MouseDriver mouse(view.get());
    // A whole left-button drag, dx pixels sideways from the given point.
    const auto drag = [&](const QPoint& from, const int dx) {
        mouse.press(from);
        mouse.move(from + QPoint(dx, 0));
        mouse.release(from + QPoint(dx, 0));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // an undone drag leaves Redo something to offer
        view->clearKeySelection();
        // Moves the key at 20 by 3 frames to 23. Undone, it gives Redo an entry whose survival the
        // case can check.
        drag(at(20), 30);
        ASSERT_EQ(keyFrames(), (QList<int>{10, 23}));
        scene->undo();
        ASSERT_EQ(keyFrames(), (QList<int>{10, 20}));
        // Kept for comparison: a recorded empty edit would change this text or the redo text.
        const QString undoText = stack->undoText();
        ASSERT_EQ(stack->redoText(), "Redo KeyFrame Change");
        // The preparatory drag pressed on a key and so changed the selection; it is rebuilt from
        // the case's own list.
        view->clearKeySelection();
        for (const int f : c.selected)
            view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(f));
        // The same x on the box's row instead of the opacity row, where the box shows a key
        // standing for the one below.
        const QPoint start = c.onBoxRow ? QPoint(at(10).x(), boxRow->y() + h / 2) : at(10);
        mouse.press(start, Qt::LeftButton, c.modifiers);
        for (const int dx : c.path)
            mouse.move(start + QPoint(dx, 0), c.modifiers);
        // The button comes up where the last move ended, or at the press when there was none, so
        // the release adds no movement of its own.
        const int end = c.path.isEmpty() ? 0 : c.path.last();
        mouse.release(start + QPoint(end, 0), Qt::LeftButton, c.modifiers);
        EXPECT_EQ(keyFrames(), (QList<int>{10, 20}));
        EXPECT_EQ(stack->undoText(), undoText);
        EXPECT_EQ(stack->redoText(), "Redo KeyFrame Change");
        // the drag is still there to redo
        scene->redo();
        // Redo has to carry out the old drag, not merely still carry its name. The undo after it
        // restores 10 and 20 for the next case.
        EXPECT_EQ(keyFrames(), (QList<int>{10, 23}));
        scene->undo();
    }
    view->clearKeySelection();
    // The counterpart: 20 px move the key by two frames, which records an edit and discards what
    // Redo offered.
    drag(at(10), 20);
    EXPECT_EQ(keyFrames(), (QList<int>{12, 20}));
    EXPECT_EQ(stack->undoText(), "Undo KeyFrame Change");
    EXPECT_EQ(stack->redoText(), "Redo");
    scene->undo();
    EXPECT_EQ(keyFrames(), (QList<int>{10, 20}));
}

// The box's row shows the keys below it: a key pressed and dragged there moves
// the keys it stands for, as one undo step, and stays selected with them.
TEST_F(KeysViewTest, AKeyDraggedOnAnAncestorRowMovesTheKeysBelow)
{
    BoxSingleWidget* const boxRow = rowFor(box);
    ASSERT_NE(boxRow, nullptr);
    // Same x as at(), but on the box's row, whose y differs from that of the opacity row.
    const auto onBox = [&](qreal frame) {
        return QPoint(qRound(h / 2 + view->frameToX(frame)), boxRow->y() + h / 2);
    };
    scene->newUndoRedoSet();
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    MouseDriver mouse(view.get());
    mouse.press(onBox(10));
    // selectedFrames reads the opacity animator, so the press on the box's row has already
    // selected the key beneath it.
    EXPECT_EQ(selectedFrames(), QList<int>{10});
    mouse.move(onBox(10) + QPoint(26, 0));
    mouse.release(onBox(10) + QPoint(26, 0));
    EXPECT_EQ(keyFrames(), (QList<int>{13, 20}));
    // The box's own key has to follow to 13 and leave nothing behind at 10; otherwise the row
    // would show a key with none below it.
    ASSERT_NE(box->anim_getKeyAtRelFrame(13), nullptr);
    EXPECT_TRUE(box->anim_getKeyAtRelFrame(13)->isSelected());
    EXPECT_EQ(box->anim_getKeyAtRelFrame(10), nullptr);
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 1);
    scene->undo();
    EXPECT_EQ(keyFrames(), (QList<int>{10, 20}));
    // The undo has to rebuild the box's key at 10 as well, not only the opacity key.
    EXPECT_NE(box->anim_getKeyAtRelFrame(10), nullptr);
    EXPECT_EQ(box->anim_getKeyAtRelFrame(13), nullptr);
}

TEST_F(KeysViewTest, EscapeAndARightPressRestoreTheKeys)
{
    // Both ways of cancelling run against the same drag of 50 px, which is five frames.
    for (const bool escape : {true, false}) {
        MouseDriver mouse(view.get());
        mouse.press(at(10));
        mouse.move(at(10) + QPoint(50, 0));
        EXPECT_EQ(keyFrames(), (QList<int>{15, 20}));
        if (escape)
            EXPECT_TRUE(key(Qt::Key_Escape));
        else
            mouse.press(at(15), Qt::RightButton);
        EXPECT_EQ(keyFrames(), (QList<int>{10, 20})) << escape;
        // The buttons come up after the cancel, and these releases must not put the cancelled move
        // back. After a right press both the right and the left button are released.
        mouse.release(at(15), escape ? Qt::LeftButton : Qt::RightButton);
        mouse.release(at(15));
        EXPECT_EQ(keyFrames(), (QList<int>{10, 20})) << escape;
        EXPECT_FALSE(view->isPressed());
    }
    // Escape without a press is not the view's
    EXPECT_FALSE(key(Qt::Key_Escape));
}

// a transform one mode started cannot be ended by the other: the switch undoes it
TEST_F(KeysViewTest, SwitchingToTheGraphDuringAKeyMoveCancelsIt)
{
    for (const bool byKey : {false, true}) {
        MouseDriver mouse(view.get());
        if (byKey) {
            view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(10));
            // A move begun with G has no button press to start from; the cursor's position takes
            // that role, so it is set before the key is sent.
            QCursor::setPos(view->mapToGlobal(at(10)));
            ASSERT_TRUE(key(Qt::Key_G));
            // The offset counts from the cursor's position: 50 px are five frames, the same as in
            // the mouse run.
            view->handleMouseMove(view->mapFromGlobal(QCursor::pos()) + QPoint(50, 0),
                                  Qt::NoButton);
        } else {
            mouse.press(at(10));
            mouse.move(at(10) + QPoint(50, 0));
        }
        ASSERT_EQ(keyFrames(), (QList<int>{15, 20})) << byKey;
        // The switch itself has to end the gesture and put the key back from 15 to 10, before any
        // release or Return arrives.
        view->setGraphViewed(true);
        EXPECT_FALSE(view->isPressed()) << byKey;
        EXPECT_EQ(keyFrames(), (QList<int>{10, 20})) << byKey;
        if (!byKey)
            mouse.release(at(15));
        // Return accepts a running transform. None may be left here, so the keys stay at 10 and
        // 20.
        key(Qt::Key_Return);
        EXPECT_EQ(keyFrames(), (QList<int>{10, 20})) << byKey;
        view->setGraphViewed(false);
        view->clearKeySelection();
    }
}

// dragging a range's start, its end or its middle moves that much of it; a right release
// puts it back
TEST_F(KeysViewTest, RangeDragsMoveTheirStartEndOrWholeAndARightReleaseCancels)
{
    scene->anim_setAbsFrame(20);
    box->createDurationRectangle();
    DurationRectangle* const range = box->getDurationRectangle();
    ASSERT_NE(range, nullptr);
    // Expected ranges are written relative to this one, so the case does not depend on how long a
    // new range is.
    const iValueRange before = range->getAbsFrameRange();
    const int y = rowFor(box)->y() + h / 2;
    // The left edge of a frame, not its middle: ranges are gripped at their edges.
    const auto x = [&](const qreal frame) { return qRound(h / 2 + frame * 10); };
    struct Case
    {
        const char* what;
        qreal frame;
        iValueRange after;
    };
    // The range includes its last frame, so its right edge is at max + 1. For frames 0 to 9 the
    // edges are at 0 and 10 and the middle is at 5.
    const Case cases[] = {
        {"start", qreal(before.min), {before.min + 3, before.max}},
        {"end", before.max + 1., {before.min, before.max + 3}},
        {"whole", (before.min + before.max + 1) / 2., {before.min + 3, before.max + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the range moved, so it is set back by hand. The duration counts
        // both ends, hence the + 1.
        range->setMinRelFrame(before.min);
        range->setFramesDuration(before.max - before.min + 1);
        ASSERT_EQ(range->getAbsFrameRange(), before);
        const QPoint pressAt(x(c.frame), y);
        MouseDriver mouse(view.get());
        mouse.press(pressAt);
        mouse.move(pressAt + QPoint(30, 0));
        // Pressed with the left button but released with the right, which cancels. The same path
        // is then repeated with a left release, which keeps the change.
        mouse.release(pressAt + QPoint(30, 0), Qt::RightButton);
        EXPECT_EQ(range->getAbsFrameRange(), before);
        EXPECT_FALSE(view->isPressed());

        mouse.press(pressAt);
        mouse.move(pressAt + QPoint(30, 0));
        mouse.release(pressAt + QPoint(30, 0));
        EXPECT_EQ(range->getAbsFrameRange(), c.after);
        EXPECT_FALSE(view->isPressed());
    }
}

// the graph does not show the rows' ranges, so a right press there opens no range menu
TEST_F(KeysViewTest, ARightPressOnARangeOpensItsMenuOnlyInTheDopesheet)
{
    scene->anim_setAbsFrame(20);
    box->createDurationRectangle();
    BoxSingleWidget* const boxRow = rowFor(box);
    ASSERT_NE(boxRow, nullptr);
    int menus = 0;
    // Counts the menus that would open and returns nullptr, meaning nothing was chosen, so no menu
    // command runs.
    const auto old = ModalHooks::sSetMenuHook([&menus](QMenu*, const QPoint&) -> QAction* {
        menus++;
        return nullptr;
    });
    // The hook holds a reference to the local counter, so it must be gone when the case ends, also
    // when an ASSERT ends it early.
    const auto restore = qScopeGuard([&old]() { ModalHooks::sSetMenuHook(old); });
    for (const bool graph : {false, true}) {
        menus = 0;
        view->setGraphViewed(graph);
        const QPoint pos(qRound(h / 2 + view->frameToX(18)), boxRow->y() + h / 2);
        // The lookup finds the range in both modes, so a menu missing in the graph is due to the
        // mode and not to a badly aimed press.
        ASSERT_TRUE(view->getMovableAtPos(pos.x() - h / 2, pos.y())) << graph;
        MouseDriver mouse(view.get());
        mouse.press(pos, Qt::RightButton);
        mouse.release(pos, Qt::RightButton);
        EXPECT_EQ(menus, graph ? 0 : 1) << graph;
        EXPECT_FALSE(view->isPressed()) << graph;
    }
}

TEST_F(KeysViewTest, TheScaleKeyStretchesAroundTheCurrentFrame)
{
    // This frame is the pivot. With it at 0, a factor of 2 doubles the frame numbers: 10 becomes
    // 20 and 20 becomes 40.
    scene->anim_setAbsFrame(0);
    view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(10));
    view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(20));
    QCursor::setPos(view->mapToGlobal(at(25)));
    ASSERT_TRUE(key(Qt::Key_S));
    EXPECT_TRUE(view->isScalingKeys());
    // 150 px right of the press: factor 2
    view->handleMouseMove(view->mapFromGlobal(QCursor::pos()) + QPoint(150, 0), Qt::NoButton);
    EXPECT_EQ(keyFrames(), (QList<int>{20, 40}));
    // Return accepts the scaling, so the keys stay where the last move put them.
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_FALSE(view->isPressed());
    EXPECT_EQ(keyFrames(), (QList<int>{20, 40}));
}

TEST_F(KeysViewTest, AutoScrollStepsAtLeastOneFrame)
{
    struct Case
    {
        int width;
        FrameRange range;
        int step;
    };
    // ppf 10: floor(40 / 10) = 4; ppf 50: floor(40 / 50) = 0, at least 1
    for (const Case c : {Case{2 * h + 510, {100, 150}, 4}, Case{2 * h + 500, {100, 109}, 1}}) {
        view->setFixedWidth(c.width);
        view->setFramesRange(c.range);
        QList<FrameRange> emitted;
        // Each request to show other frames is collected; the first one is what gives the size of
        // a step.
        const auto connection = QObject::connect(view.get(), &KeysView::changedViewedFrames,
                                                 [&emitted](const FrameRange& r) { emitted << r; });
        MouseDriver mouse(view.get());
        mouse.press(QPoint(c.width / 2, 150));
        // Two pixels from the left edge, where holding the pointer scrolls towards lower frames.
        mouse.move(QPoint(2, 150));
        EXPECT_TRUE(view->isAutoScrolling());
        // Scrolling goes on while the pointer rests, without further mouse events, so the case has
        // to let the event loop run.
        QTest::qWait(350);
        ASSERT_FALSE(emitted.isEmpty()) << c.width;
        // Expected are 100 - 4 = 96 and 100 - 1 = 99. Only the first request is compared, because
        // how many follow depends on timing.
        EXPECT_EQ(emitted.first().min, c.range.min - c.step) << c.width;
        mouse.move(QPoint(c.width / 2, 150));
        EXPECT_FALSE(view->isAutoScrolling());
        mouse.release(QPoint(c.width / 2, 150));
        // The lambda refers to emitted, which lives for one pass of the loop, so the connection is
        // cut before the pass ends.
        QObject::disconnect(connection);
    }
}

// One shortcut: used is whether the view reports the key as its own, and frames lists where keys
// stand afterwards.
struct KeyCommandCase
{
    const char* what;
    bool withScene;
    QList<int> selected;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool used;
    QList<int> frames;
};

TEST_F(KeysViewTest, KeyCommands)
{
    // Used and effective are separate matters: Ctrl+D and S without a scene are taken by the view
    // yet change no key, while Ctrl+C without a selection is not taken.
    const KeyCommandCase cases[] = {
        {"Ctrl+C without a selection", true, {}, Qt::Key_C, Qt::ControlModifier, false, {10, 20}},
        {"Ctrl+Right", true, {10}, Qt::Key_Right, Qt::ControlModifier, true, {11, 20}},
        {"Ctrl+Left", true, {10}, Qt::Key_Left, Qt::ControlModifier, true, {9, 20}},
        {"Delete", true, {20}, Qt::Key_Delete, Qt::NoModifier, true, {10}},
        {"Ctrl+D pastes at the current frame",
         true,
         {10},
         Qt::Key_D,
         Qt::ControlModifier,
         true,
         {10, 20, 30}},
        {"Ctrl+D without a scene", false, {10}, Qt::Key_D, Qt::ControlModifier, true, {10, 20}},
        {"S without a scene", false, {10}, Qt::Key_S, Qt::NoModifier, true, {10, 20}},
        {"an unused key", true, {10}, Qt::Key_Q, Qt::NoModifier, false, {10, 20}},
    };
    for (const KeyCommandCase& c : cases) {
        // The commands move, delete and add keys, so each case starts again from keys at 10 and
        // 20.
        opacity->anim_removeAllKeys();
        addKey(10, 50);
        addKey(20, 80);
        view->clearKeySelection();
        // The frame where Ctrl+D places its copy: the key at 10 appears again at 30.
        scene->anim_setAbsFrame(30);
        view->setCurrentScene(c.withScene ? scene : nullptr);
        for (const int f : c.selected)
            view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(f));
        EXPECT_EQ(key(c.key, c.modifiers), c.used) << c.what;
        // This matters most for S without a scene, which must not leave a scaling open that later
        // input would go to.
        EXPECT_FALSE(view->isPressed()) << c.what;
        EXPECT_EQ(keyFrames(), c.frames) << c.what;
    }
    // Ctrl+V: not used without keys on the clipboard or without a scene
    view->setCurrentScene(scene);
    view->clearKeySelection();
    view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(10));
    // Copied while the scene is still set, so that the refusal that follows comes from the absent
    // scene and not from an empty clipboard.
    ASSERT_TRUE(key(Qt::Key_C, Qt::ControlModifier));
    view->setCurrentScene(nullptr);
    EXPECT_FALSE(key(Qt::Key_V, Qt::ControlModifier));
    view->setCurrentScene(scene);
    scene->anim_setAbsFrame(40);
    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(keyFrames(), (QList<int>{10, 20, 40}));
    // The pasted key takes over the selection; the key at 10 it was copied from is no longer
    // selected.
    EXPECT_EQ(selectedFrames(), (QList<int>{40}));
}

// A paint box's key copied in the timeline; the box's recording turned off, which leaves the
// key's picture without keys, and a picture loaded over it; the key pasted back with Ctrl+V:
// undone, the box shows the loaded picture again, at every frame.
TEST_F(KeysViewTest, UndoingKeysPastedOverAPaintingWithoutKeysShowsThePaintingAgain)
{
    const auto paint = SelfRef::sCreate<PaintBox>();
    scene->addContained(paint);
    AnimatedSurface* const surface = paint->getSurface();
    const auto copied = StdSelfRef::sCreate<ASKey>(10, surface);
    // The key's picture and the later painting differ in both size and colour, so showing one in
    // place of the other cannot go unnoticed.
    QImage keyPicture(90, 40, QImage::Format_ARGB32_Premultiplied);
    keyPicture.fill(Qt::red);
    copied->dSurface().loadPixmap(keyPicture);
    surface->anim_appendKey(copied);
    settle();
    expand(paint.get());
    BoxSingleWidget* const canvasRow = rowFor(surface);
    ASSERT_NE(canvasRow, nullptr);
    const QPoint onKey(qRound(h / 2 + view->frameToX(10)), canvasRow->y() + h / 2);
    MouseDriver mouse(view.get());
    mouse.press(onKey);
    mouse.release(onKey);
    ASSERT_TRUE(copied->isSelected());
    ASSERT_TRUE(key(Qt::Key_C, Qt::ControlModifier));
    // Here and below, each of these calls sets the edits before it apart as a step of their own,
    // so the single undo further down takes back the paste and nothing else.
    scene->newUndoRedoSet();

    // Turning the recording off removes the surface's keys, which the next line confirms; from
    // here on the base surface alone holds the picture.
    QTest::mouseClick(canvasRow->recordButton(), Qt::LeftButton);
    ASSERT_FALSE(surface->anim_hasKeys());
    scene->newUndoRedoSet();
    QImage loaded(50, 70, QImage::Format_ARGB32_Premultiplied);
    loaded.fill(Qt::blue);
    surface->loadPixmap(loaded);
    scene->newUndoRedoSet();
    // The reference for the comparisons after each undo, taken before the paste can touch the
    // surface.
    const QImage painting = surface->getBaseSurface()->toImage(false);

    // Pasted at 20 rather than at the key's old frame 10, so a key found at 20 can only be the
    // pasted one.
    scene->anim_setAbsFrame(20);
    ASSERT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    scene->newUndoRedoSet();
    ASSERT_NE(surface->anim_getKeyAtRelFrame(20), nullptr);
    EXPECT_EQ(surface->getSurface(20)->toImage(false), copied->dSurface().toImage(false));

    scene->undo();
    EXPECT_FALSE(surface->anim_hasKeys());
    EXPECT_EQ(surface->getCurrentSurface(), surface->getBaseSurface());
    // Frame 20 is where the pasted key stood and 0 lies away from it; both have to show the
    // painting.
    for (const int frame : {20, 0})
        EXPECT_EQ(surface->getSurface(frame)->toImage(false), painting) << frame;
    // the paste redone and undone again
    scene->redo();
    // After a redo the undo has to work again, starting from the state the redo set up and not
    // from the original paste.
    EXPECT_TRUE(surface->anim_hasKeys());
    scene->undo();
    EXPECT_EQ(surface->getSurface(20)->toImage(false), painting);
}

TEST_F(KeysViewTest, AKeyDeletedDuringAPressIsNotTouchedOnRelease)
{
    MouseDriver mouse(view.get());
    mouse.press(at(10));
    ASSERT_EQ(selectedFrames(), (QList<int>{10}));
    // Removes the very key the press is holding. The release that follows must neither bring it
    // back nor select it.
    EXPECT_TRUE(key(Qt::Key_Delete));
    mouse.release(at(10));
    EXPECT_EQ(keyFrames(), (QList<int>{20}));
    EXPECT_TRUE(selectedFrames().isEmpty());
}

TEST_F(KeysViewTest, WithoutAnAxisInputIsIgnoredAndOnlyTheBackgroundShows)
{
    // The first range has no frames at all. The second is valid and loses its axis through the
    // width set below, one pixel less than the margins.
    for (const FrameRange range : {FrameRange{40, 39}, FrameRange{0, 0}}) {
        view->setFramesRange(range);
        const bool degenerate = range.max < range.min;
        if (!degenerate)
            view->setFixedWidth(2 * h - 1);
        ASSERT_FALSE(view->hasFrameGeometry());
        // A key is selected so that Ctrl+Right and G have something they could move.
        view->addKeyToSelection(opacity->anim_getKeyAtRelFrame(10));
        MouseDriver mouse(view.get());
        mouse.press(QPoint(100, row->y() + h / 2));
        mouse.move(QPoint(300, row->y() + h / 2));
        mouse.release(QPoint(300, row->y() + h / 2));
        mouse.wheel(QPoint(100, 10), {0, -120});
        // Both shortcuts still count as used, although without an axis they change nothing and
        // start no gesture.
        EXPECT_TRUE(key(Qt::Key_Right, Qt::ControlModifier));
        EXPECT_TRUE(key(Qt::Key_G));
        EXPECT_FALSE(view->isPressed());
        EXPECT_EQ(keyFrames(), (QList<int>{10, 20}));
        const QImage image = view->grab().toImage();
        const int w = image.width();
        // One point in the top left corner, one in the middle of the opacity row, where keys would
        // be drawn, and one near the right edge.
        for (const QPoint p : {QPoint(5, 5), QPoint(w / 2, row->y() + h / 2), QPoint(w - 5, 200)})
            EXPECT_EQ(image.pixelColor(p), QColor(60, 60, 60));
        view->clearKeySelection();
    }
}

// A video with sound beside a keys view of the frames 0 to 50 at 10 px a frame, expanded so
// that its sound's row shows too: the sound's row shows the video's own range.
class VideoRangeDragTest : public BoxListTest
{
protected:
    void SetUp() override
    {
        BoxListTest::SetUp();
        // Comes before the video, which is given its file further down, and outlives it, as the
        // order in TearDown shows.
        files = std::make_unique<FilesHandler>();
        const QString clip = kelotest::homeDir() + "/talking clip.mp4";
        // Two seconds of test picture with a tone. At 24 frames a second that is about 48 frames,
        // which fits the displayed 0 to 50.
        kelotest::runFfmpeg({"-v", "error", "-f", "lavfi", "-i",
                             "testsrc2=size=64x48:rate=24:duration=2", "-f", "lavfi", "-i",
                             "sine=sample_rate=8000:duration=2", "-c:v", "mpeg4", "-c:a", "aac",
                             "-y", clip});
        // Set to the clip's own rate before the video joins the scene, so that a clip frame and a
        // scene frame last equally long.
        scene->setFps(24);
        const auto made = SelfRef::sCreate<VideoBox>();
        made->setFilePath(clip);
        scene->addContained(made);
        // A bare pointer, good only while the scene holds the box; TearDown empties the scene.
        video = made.get();
        settle();
        expand(video);
        view = std::make_unique<KeysView>(document(), list);
        view->setCurrentScene(scene);
        showExposed(view.get(), {2 * h + 51 * 10, 300});
        view->setFramesRange({0, 50});
    }
    void TearDown() override
    {
        // The view goes first, so that it no longer exists when the boxes it shows are removed.
        view.reset();
        // the video lets go of its file before the registry goes
        scene->removeAllContained();
        settle();
        files.reset();
        BoxListTest::TearDown();
    }

    const int h = 20;
    std::unique_ptr<FilesHandler> files;
    VideoBox* video = nullptr;
    std::unique_ptr<KeysView> view;
};

// The video and its sound picked together, as a click and a Shift click on their rows pick
// them: a drag of their range's middle, start or end, on either row, moves it by the frames
// dragged, not once for each of the two, and one Undo puts it back.
TEST_F(VideoRangeDragTest, ARangeSharedByAVideoAndItsSoundMovesOnceAndUndoesInOneStep)
{
    kVideoSound* const sound = video->getSound();
    ASSERT_TRUE(sound->SWT_isVisible());
    DurationRectangle* const range = video->getDurationRectangle();
    // Both rows show one and the same object. A drag applied once for each selected item would
    // move it by 20 frames instead of 10.
    ASSERT_EQ(sound->getDurationRectangle(), range);
    const iValueRange before = range->getAbsFrameRange();
    // With at least 31 frames, shortening either end by ten leaves a range that is still valid.
    ASSERT_GE(before.max - before.min, 30);
    BoxSingleWidget* const videoRow = rowFor(video);
    BoxSingleWidget* const soundRow = rowFor(sound);
    ASSERT_NE(videoRow, nullptr);
    ASSERT_NE(soundRow, nullptr);
    // These clicks go to the rows of the list, not to the keys view, because the selection is made
    // there.
    MouseDriver(videoRow).click(nameCenter(videoRow));
    MouseDriver(soundRow).click(nameCenter(soundRow), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(video->isSelected());
    ASSERT_TRUE(sound->isSelected());

    // Halfway between the left edge of the first frame and the right edge of the last, far from
    // both grips.
    const qreal middle = (before.min + before.max + 1) / 2.;
    struct Case
    {
        const char* what;
        qreal frame;
        int frames;
        bool onSoundRow;
        iValueRange after;
    };
    // The start is dragged to the right and the end to the left, so both shorten the range; the
    // middle moves it whole. Each drag is repeated on the sound's row with the same outcome.
    const Case cases[] = {
        {"the middle", middle, 10, false, {before.min + 10, before.max + 10}},
        {"the middle on the sound's row", middle, 10, true, {before.min + 10, before.max + 10}},
        {"the start", qreal(before.min), 10, false, {before.min + 10, before.max}},
        {"the start on the sound's row",
         qreal(before.min),
         10,
         true,
         {before.min + 10, before.max}},
        {"the end", before.max + 1., -10, false, {before.min, before.max - 10}},
        {"the end on the sound's row", before.max + 1., -10, true, {before.min, before.max - 10}},
    };
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since the undo at the end of the previous one may have changed
        // the count.
        const int sets = stack->undoSetCount();
        BoxSingleWidget* const row = c.onSoundRow ? soundRow : videoRow;
        const QPoint from(qRound(h / 2 + c.frame * 10), row->y() + h / 2);
        // Ten frames are 100 px at this scale; a negative count goes left.
        const QPoint to = from + QPoint(c.frames * 10, 0);
        MouseDriver mouse(view.get());
        mouse.press(from);
        mouse.move(to);
        mouse.release(to);
        EXPECT_EQ(range->getAbsFrameRange(), c.after);
        EXPECT_EQ(stack->undoSetCount(), sets + 1);
        // The press on an already selected row must not reduce the selection to that row, or the
        // next case would no longer drag the two together.
        EXPECT_TRUE(video->isSelected());
        EXPECT_TRUE(sound->isSelected());
        scene->undo();
        // One undo restores the range in full, which also gives the next case its starting point.
        EXPECT_EQ(range->getAbsFrameRange(), before);
    }
}

} // namespace
