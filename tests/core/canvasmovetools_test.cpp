/*
 * Runs the move, scale and rotate actions and the point tool's drags on a canvas scene and
 * compares the resulting geometry with worked values. Keyboard actions follow one path: place the
 * cursor, start the action with its key, move, type optional axis or number keys, then click to
 * confirm. Point drags hover first, so that a node, control or segment is under the cursor, and
 * then press, move and release. Modifiers that may change in the middle of a drag are set through
 * liveModifiers, which is separate from the modifiers passed with an event.
 */
#include "inputfixture.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"

#include <QLineF>

namespace {

using MoveToolsFixture = InputFixture;

// The keys come after the mouse move and no further move follows, so an axis or number key must
// apply the change by itself.
TEST_F(MoveToolsFixture, MovesFollowTheAxisAndTypedValues)
{
    struct Case
    {
        const char* name;
        QList<int> keys;
        QPointF mouse;
        QPointF moved;
        QPointF shown;
    };
    // An axis key limits the move but not the numbers shown: x only moves by 30, 0 and still shows
    // 30, 40. Typed numbers replace the mouse: Y then 5 gives 0, 5, and minus then 2 with no axis
    // gives -2 on both. For typed cases the shown column is not read.
    const Case cases[] = {
        {"free", {}, {30, 40}, {30, 40}, {30, 40}},
        {"x only", {Qt::Key_X}, {30, 40}, {30, 0}, {30, 40}},
        {"y only", {Qt::Key_Y}, {30, 40}, {0, 40}, {30, 40}},
        {"typed along y", {Qt::Key_Y, Qt::Key_5}, {30, 40}, {0, 5}, {0, 0}},
        {"typed both", {Qt::Key_Minus, Qt::Key_2}, {30, 40}, {-2, -2}, {0, 0}},
    };
    const auto box = addSelectedBox(QPointF(0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beginGesture();
        // Starting at the origin makes the mouse position of each case equal to its offset.
        input.move(QPointF(0, 0));
        ASSERT_TRUE(scene->startMovingAction(input.transformKey(Qt::Key_G)));
        input.move(c.mouse);
        for (const int key : c.keys)
            scene->handleTransormationInputKeyEvent(input.key(key));
        EXPECT_EQ(box->getAbsolutePos(), c.moved);
        const auto& value = scene->getValueInput();
        // Once a number is typed, the mouse offset no longer drives the values, so it is compared
        // only before that.
        if (!value.inputEnabled) {
            EXPECT_EQ(value.shownX, c.shown.x());
            EXPECT_EQ(value.shownY, c.shown.y());
        }
        input.click(c.mouse);
        EXPECT_FALSE(scene->isTransformRunning());
        endGestureAndUndo();
    }
}

TEST_F(MoveToolsFixture, MouseScalingGrowsWithTheSignedDistance)
{
    struct Case
    {
        QPointF drag;
        QList<int> keys;
        qreal sx;
        qreal sy;
    };
    // Scale is 1 + 0.003 times a signed distance, so 100 gives 1.3 and -100 gives 0.7. For 30, -40
    // the signed squares add up to 900 - 1600 = -700, hence a distance of -sqrt(700) and a scale
    // of about 0.92. A typed 2 replaces the factor instead of multiplying it, and X leaves y at 1.
    const Case cases[] = {
        {{100, 0}, {}, 1.3, 1.3},
        {{0, -100}, {}, 0.7, 0.7},
        {{30, -40}, {}, 1 - 0.003 * std::sqrt(700.), 1 - 0.003 * std::sqrt(700.)},
        {{100, 0}, {Qt::Key_X}, 1.3, 1},
        {{100, 0}, {Qt::Key_X, Qt::Key_2}, 2, 1},
    };
    const auto box = addSelectedBox(QPointF(0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sx);
        beginGesture();
        // The distance counts from where the cursor was when scaling began, not from the box at
        // the origin.
        input.move(QPointF(50, 50));
        ASSERT_TRUE(scene->startScalingAction(input.transformKey(Qt::Key_S)));
        input.move(QPointF(50, 50) + c.drag);
        for (const int key : c.keys)
            scene->handleTransormationInputKeyEvent(input.key(key));
        const auto transform = box->getBoxTransformAnimator();
        EXPECT_NEAR(transform->xScale(), c.sx, 1e-9);
        EXPECT_NEAR(transform->yScale(), c.sy, 1e-9);
        input.click(QPointF(50, 50) + c.drag);
        endGestureAndUndo();
    }
}

// A plain angle would jump from 170 to -170 at the half turn. The action has to add up the steps
// instead, so that 190 is reported and applied as 190.
TEST_F(MoveToolsFixture, MouseRotationKeepsCountingPastTheHalfTurn)
{
    const auto box = addSelectedBox(QPointF(0, 0));
    document.localPivot = false;
    scene->updatePivot();
    // The points below lie on a circle around the origin, so their angles hold only if the pivot
    // is there too.
    ASSERT_EQ(scene->getRotPivot()->getAbsolutePos(), QPointF(0, 0));
    beginGesture();
    input.move(QPointF(100, 0));
    ASSERT_TRUE(scene->startRotatingAction(input.transformKey(Qt::Key_R)));
    const auto& value = scene->getValueInput();
    // points whose reported angle from the press runs 10, 90, 170, then 190
    for (const qreal d : {10., 90., 170., 190.}) {
        // QLineF counts angles counter-clockwise on a screen whose y axis points down, so the
        // minus sign makes the points run clockwise.
        input.move(QLineF::fromPolar(100, -d).p2());
        EXPECT_NEAR(value.shownX, d, 1e-9);
    }
    // Only the size of the turn matters here, so the sign is dropped.
    EXPECT_NEAR(qAbs(box->getBoxTransformAnimator()->rot()), 190, 1e-6);
    input.click(QLineF::fromPolar(100, -190).p2());
    endGestureAndUndo();
}

TEST_F(MoveToolsFixture, DraggedControlPointLeavesTheSelection)
{
    setMode(CanvasMode::pointTransform);
    const auto path = addPath({{0, 0}, {100, 0}});
    const auto node = nodeOf(path, 0, 0);
    scene->addPointToSelection(node);
    const auto ctrl = node->getC2Pt();
    node->setC2Enabled(true);
    node->moveC2ToAbsPos(QPointF(30, 30));
    beginGesture();
    input.hover(QPointF(30, 30));
    // Makes sure the control is hit and not its node, as the drag acts on the hovered point.
    ASSERT_EQ(scene->getHoveredPoint(), ctrl);
    input.drag(QPointF(30, 30), QPointF(40, 50));
    EXPECT_EQ(node->getC2AbsPos(), QPointF(40, 50));
    EXPECT_EQ(node->getAbsolutePos(), QPointF(0, 0));
    // The control is selected only while it is dragged. The node, selected before, must keep its
    // selection and its place.
    EXPECT_FALSE(ctrl->isSelected());
    EXPECT_TRUE(node->isSelected());
    endGestureAndUndo();
}

// The same press on a segment does two things: plain, it bends the curve and adds no node; with
// Ctrl, it splits the segment and drags the new node along.
TEST_F(MoveToolsFixture, SegmentPressBendsThroughTheCursorOrWithCtrlInsertsANode)
{
    setMode(CanvasMode::pointTransform);
    const auto path = addPath({{0, 0}, {100, 0}});
    beginGesture();
    input.hover(QPointF(50, 0));
    ASSERT_TRUE(scene->getHoveredNormalSegment().isValid());
    input.drag(QPointF(50, 0), QPointF(50, 40), Qt::NoModifier, 2);
    const auto segment = nodeOf(path, 0, 0)->getNextNormalSegment();
    const auto abs = segment.getAsAbsSegment();
    // the point at the parameter pressed follows the cursor: the bend stops within
    // one unit of it, and the ends stay
    EXPECT_LT(QLineF(abs.posAtT(0.5), QPointF(50, 40)).length(), 1);
    EXPECT_EQ(abs.p0(), QPointF(0, 0));
    EXPECT_EQ(abs.p3(), QPointF(100, 0));
    endGestureAndUndo();

    beginGesture();
    // The undo above has made the segment straight again, so 50, 0 lies on it once more.
    input.hover(QPointF(50, 0));
    input.press(QPointF(50, 0), Qt::ControlModifier);
    input.move(QPointF(50, -20), Qt::ControlModifier);
    input.release(QPointF(50, -20), Qt::ControlModifier);
    const auto handler = handlerOf(path);
    // Two end nodes plus the inserted one, which sits between them at index 1.
    ASSERT_EQ(handler->count(), 3);
    EXPECT_EQ(nodeOf(path, 0, 1)->getAbsolutePos(), QPointF(50, -20));
    endGestureAndUndo();
}

// Cancelling must bring back the scene exactly, so its serialised bytes are compared and not just
// the node's position.
TEST_F(MoveToolsFixture, EscapeOrARightClickCancelsAMouseDrag)
{
    setMode(CanvasMode::pointTransform);
    const auto path = addPath({{0, 0}, {100, 0}, {100, 100}});
    const auto node = nodeOf(path, 0, 2);
    struct Case
    {
        const char* name;
        QPointF press;
        bool escape;
    };
    const Case cases[] = {
        {"segment, Escape", {50, 0}, true},
        {"segment, right click", {50, 0}, false},
        {"node, Escape", {100, 100}, true},
        {"node, right click", {100, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes pending undo changes, so the bytes taken next describe a settled scene; the same
        // is done before the final comparison.
        scene->newUndoRedoSet();
        const QByteArray before = sceneBytes();
        input.grabCalls.clear();
        input.hover(c.press);
        input.press(c.press);
        input.move(c.press + QPointF(10, 40));
        // Proves that the drag had an effect. Without it, a drag that did nothing would pass as
        // cancelled.
        ASSERT_NE(sceneBytes(), before);
        if (c.escape) {
            EXPECT_TRUE(scene->handleTransormationInputKeyEvent(input.key(Qt::Key_Escape)));
        } else {
            input.press(c.press + QPointF(10, 40), Qt::NoModifier, Qt::RightButton);
            input.release(c.press + QPointF(10, 40), Qt::NoModifier, Qt::RightButton);
        }
        EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
        // The left button is still down when the drag is cancelled. Its late release must neither
        // change the scene nor release the mouse twice.
        input.release(c.press + QPointF(10, 40));
        scene->newUndoRedoSet();
        EXPECT_EQ(sceneBytes(), before);
        EXPECT_EQ(node->getAbsolutePos(), QPointF(100, 100));
        EXPECT_TRUE(shownMenus.isEmpty());
    }
}

TEST_F(MoveToolsFixture, ShiftSnapCopiesTheOtherNodesControlsSwappedWithAlt)
{
    setMode(CanvasMode::pointTransform);
    // both nodes are inner nodes, so both of their controls shape segments
    const auto dragged = addPath({{0, 0}, {0, 100}, {0, 200}});
    const auto target = addPath({{200, 0}, {300, 0}, {400, 0}});
    const auto best = nodeOf(target, 0, 1);
    // The target node has c0 off and c2 on at 320, 10. This lopsided pair makes a swap visible.
    best->setC0Enabled(false);
    best->setC2Enabled(true);
    best->moveC2ToAbsPos(QPointF(320, 10));
    ASSERT_EQ(best->getNode()->getCtrlsMode(), CtrlsMode::corner);
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "alt" : "plain");
        const auto node = nodeOf(dragged, 0, 1);
        beginGesture();
        input.hover(QPointF(0, 100));
        input.press(QPointF(0, 100));
        liveModifiers = Qt::ShiftModifier | (alt ? Qt::AltModifier : Qt::NoModifier);
        // The cursor is 3 units off on both axes, close enough to snap to the node at 300, 0.
        input.move(QPointF(297, 3));
        EXPECT_EQ(node->getAbsolutePos(), QPointF(300, 0));
        EXPECT_EQ(node->getNode()->getCtrlsMode(), CtrlsMode::corner);
        // the enabled control takes the other node's c2, the other one stays off
        EXPECT_EQ(node->getC0Pt()->enabled(), alt);
        EXPECT_EQ(node->getC2Pt()->enabled(), !alt);
        EXPECT_EQ(alt ? node->getC0AbsPos() : node->getC2AbsPos(), QPointF(320, 10));
        // A control that is off lies on its node, so it reports the snapped position 300, 0.
        EXPECT_EQ(alt ? node->getC2AbsPos() : node->getC0AbsPos(), QPointF(300, 0));
        // without Shift the node follows the mouse again
        liveModifiers = Qt::NoModifier;
        input.move(QPointF(290, 3));
        EXPECT_EQ(node->getAbsolutePos(), QPointF(290, 3));
        input.release(QPointF(290, 3));
        endGestureAndUndo();
    }
}

TEST_F(MoveToolsFixture, ShiftSnapTakesTheBoxsOtherSubPathsButNeverTheNodesOwn)
{
    setMode(CanvasMode::pointTransform);
    const auto box = addPaths({{{0, 0}, {100, 0}, {100, 5}}, {{200, 0}, {300, 0}}});
    struct Case
    {
        const char* name;
        QPointF cursor;
        QPointF moved;
    };
    // Both cursors are 3 units left of and 3 below a node, so distance cannot explain the
    // different results; only the path the node belongs to can.
    const Case cases[] = {
        {"near a node of its own path", {97, 3}, {97, 3}},
        {"near a node of the other path", {197, 3}, {200, 0}},
    };
    const auto node = nodeOf(box, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before leaves Shift set, and hover and press are meant to happen without it.
        liveModifiers = Qt::NoModifier;
        beginGesture();
        input.hover(QPointF(0, 0));
        input.press(QPointF(0, 0));
        liveModifiers = Qt::ShiftModifier;
        input.move(c.cursor);
        EXPECT_EQ(node->getAbsolutePos(), c.moved);
        input.release(c.cursor);
        endGestureAndUndo();
    }
}

TEST_F(MoveToolsFixture, ReleasingShiftMidDragMovesTheWholeSelectionFromWhereItStarted)
{
    setMode(CanvasMode::pointTransform);
    const auto path = addPath({{0, 0}, {0, 100}, {0, 200}});
    const auto pressed = nodeOf(path, 0, 1);
    const auto other = nodeOf(path, 0, 2);
    scene->addPointToSelection(pressed);
    scene->addPointToSelection(other);
    beginGesture();
    input.hover(QPointF(0, 100));
    input.press(QPointF(0, 100));
    // with Shift and nothing to snap to, the pressed node moves alone
    liveModifiers = Qt::ShiftModifier;
    input.move(QPointF(50, 100));
    EXPECT_EQ(pressed->getAbsolutePos(), QPointF(50, 100));
    EXPECT_EQ(other->getAbsolutePos(), QPointF(0, 200));
    liveModifiers = Qt::NoModifier;
    // The whole offset since the press, 60, 10, is applied to both nodes. The other one catches up
    // from 0, 200 to 60, 210 instead of moving only by the last step of 10, 10.
    input.move(QPointF(60, 110));
    EXPECT_EQ(pressed->getAbsolutePos(), QPointF(60, 110));
    EXPECT_EQ(other->getAbsolutePos(), QPointF(60, 210));
    input.release(QPointF(60, 110));
    endGestureAndUndo();
}

TEST_F(MoveToolsFixture, CtrlSlidesADissolvedNodeIntoThePieceNearestTheCursorUntilReleased)
{
    setMode(CanvasMode::pointTransform);
    const auto path = addPath({{0, 0}, {30, 0}, {60, 0}, {100, 0}});
    // one segment from 0 to 100 with dissolved nodes at 30 and 60
    nodeOf(path, 0, 1)->actionDemoteToDissolved(false);
    nodeOf(path, 0, 2)->actionDemoteToDissolved(false);
    const auto dragged = nodeOf(path, 0, 1);
    ASSERT_TRUE(dragged->isDissolved());
    beginGesture();
    input.hover(QPointF(30, 0));
    ASSERT_EQ(scene->getHoveredPoint(), dragged);
    input.press(QPointF(30, 0));
    liveModifiers = Qt::ControlModifier;
    // the piece from 60 to 100 has its middle nearest: the node moves past the one at 60
    input.move(QPointF(85, 30));
    // Fetched again because the slide changes the order: the node formerly at 60 becomes index 1
    // and the dragged one index 2, so the earlier pointer no longer stands for the pressed node.
    const auto pressed = scene->getPressedPoint();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed, nodeOf(path, 0, 2));
    // A dissolved node stays on its segment, so y remains 0 although the cursor is at 30.
    EXPECT_NEAR(pressed->getAbsolutePos().y(), 0, 1e-6);
    EXPECT_GT(pressed->getAbsolutePos().x(), 60);
    EXPECT_LT(pressed->getAbsolutePos().x(), 100);
    EXPECT_LT(nodeOf(path, 0, 1)->getAbsolutePos().x(), 61);
    EXPECT_EQ(scene->getSelectedPoints(), QList<MovablePoint*>({pressed}));
    // releasing Ctrl is taken but does not run the drag again: the node stays
    const QPointF slid = pressed->getAbsolutePos();
    liveModifiers = Qt::NoModifier;
    const auto ctrlUp = input.key(Qt::Key_Control, Qt::NoModifier, false, QEvent::KeyRelease);
    EXPECT_TRUE(scene->handleModifierChange(ctrlUp));
    EXPECT_EQ(scene->getPressedPoint(), pressed);
    EXPECT_EQ(pressed->getAbsolutePos(), slid);
    input.release(QPointF(85, 30));
    // The button's release must not apply the cursor position either; otherwise the node would
    // jump now that Ctrl is up.
    EXPECT_EQ(pressed->getAbsolutePos(), slid);
    endGestureAndUndo();
}

} // namespace
