/*
 * Checks what one key does with its handles when its mode changes, when it is smoothed, pressed or
 * dragged, and what of this can be undone. Setup changes are closed off with newUndoRedoSet(), so
 * that recorded() counts only the entries of the action under test. Keys are added as
 * addKey(value, frame), and handles are placed directly through the Var setters.
 */
#include "qrealkeysfixture.h"

#include "Segments/pointhelpers.h"

#include "support/points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GraphKeyFixture = QrealKeysFixture;

TEST_F(GraphKeyFixture, ModeActionMovesHandlesAndUndoesOnlyTheMode)
{
    const auto key = addKey(2, 10);
    key->setC0Enabled(true);
    key->setC1Enabled(true);
    key->setCtrlsMode(CtrlsMode::corner);
    key->setC0FrameVar(8);
    key->setC0ValueVar(1);
    key->setC1FrameVar(14);
    key->setC1ValueVar(5);
    scene->newUndoRedoSet();

    key->setCtrlsModeAction(CtrlsMode::symmetric);
    QPointF c0(8, 1), c1(14, 5);
    // The expected handles come from the shared geometry helper, given the left handle, the key
    // and the right handle. The last two arguments receive the result.
    gGetCtrlsSymmetricPos(QPointF(8, 1), QPointF(10, 2), QPointF(14, 5), c0, c1);
    kelotest::expectNear(key->getC0Point(), c0, 1e-9);
    kelotest::expectNear(key->getC1Point(), c1, 1e-9);
    EXPECT_GT(std::abs(c0.x() - 8), 0.1); // the handles did move
    EXPECT_EQ(key->getCtrlsMode(), CtrlsMode::symmetric);
    // Only the mode is recorded, not the moved handles. Undo therefore brings corner mode back
    // while the handles stay at their symmetric positions.
    EXPECT_EQ(recorded(), 1);
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(key->getCtrlsMode(), CtrlsMode::corner);
    kelotest::expectNear(key->getC0Point(), c0, 1e-9);
    scene->redo();
    EXPECT_EQ(key->getCtrlsMode(), CtrlsMode::symmetric);

    // the mode it already has: nothing moves, nothing is recorded
    key->setC1FrameVar(15);
    key->setCtrlsModeAction(CtrlsMode::symmetric);
    EXPECT_EQ(key->getC1Frame(), 15);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(GraphKeyFixture, SmoothHandlesFollowTheNeighboursSlope)
{
    const struct
    {
        bool withNext;
        qreal c0Value;
        qreal c1Value;
    } cases[] = {{true, 4 + 0.5 * -3, 4 + 0.5 * 3}, {false, 4, 4}};
    for (const auto& c : cases) {
        // The cases share one animator, so keys of the previous case must go first.
        anim->anim_removeAllKeys();
        addKey(0, 0);
        const auto key = addKey(4, 10);
        if (c.withNext)
            addKey(10, 20);
        key->setC0Enabled(true);
        key->setC1Enabled(true);
        key->setC0FrameVar(7);
        key->setC1FrameVar(13);
        key->makeC0C1Smooth();
        // With both neighbours the slope is (10 - 0) / (20 - 0) = 0.5, so handles 3 frames away
        // get 4 - 1.5 = 2.5 and 4 + 1.5 = 5.5. Without a next key both stay level with the key at
        // 4.
        EXPECT_DOUBLE_EQ(key->getC0Value(), c.c0Value) << c.withNext;
        EXPECT_DOUBLE_EQ(key->getC1Value(), c.c1Value) << c.withNext;
        EXPECT_DOUBLE_EQ(key->getC0Frame(), 7) << c.withNext;
    }
}

TEST_F(GraphKeyFixture, MousePressFindsHandlesOnlyOnSelectedKeys)
{
    const auto prev = addKey(0, 0);
    const auto key = addKey(2, 10);
    // Gives the key a neighbour on its right, so that its right handle can be offered.
    const auto next = addKey(0, 20);
    key->setC0Enabled(true);
    key->setC1Enabled(true);
    key->setC0FrameVar(9);
    key->setC0ValueVar(2);
    key->setC1FrameVar(10.8);
    key->setC1ValueVar(2);
    // 10 pixels a frame: the key point reaches 0.6 frames, a handle 0.4
    const auto press = [&](qreal frame) { return key->mousePress(frame, 2, 10, 1); };
    // Frame 9 is exactly on the left handle, but the key is not selected, and the key point is a
    // whole frame away.
    EXPECT_EQ(press(9), nullptr);
    EXPECT_EQ(press(10.5), key->getKeyGraphPoint());
    key->setSelected(true);
    EXPECT_EQ(press(9), key->getC0GraphPoint());
    EXPECT_EQ(press(11), key->getC1GraphPoint());
    // the handle comes before the key point where both are near
    EXPECT_EQ(press(10.5), key->getC1GraphPoint());
    // The handle at 10.8 is 0.8 frames away and out of reach, so the key point is found again.
    EXPECT_EQ(press(10), key->getKeyGraphPoint());
    // a handle towards no neighbour is not offered
    prev->setSelected(true);
    prev->setC0Enabled(true);
    prev->setC0FrameVar(-1);
    prev->setC0ValueVar(0);
    EXPECT_EQ(prev->mousePress(-1, 0, 10, 1), nullptr);
    (void)next;
}

TEST_F(GraphKeyFixture, DragRoundsHalvesUpCancelsAndFinishesUnchanged)
{
    addKey(0, 0);
    const auto key = addKey(2, 10);
    addKey(0, 30);
    key->setC1Enabled(true);
    key->setC1FrameVar(12);
    key->setC1ValueVar(3);
    scene->newUndoRedoSet();

    key->startFrameAndValueTransform();
    const struct
    {
        qreal dx;
        int frame;
    } moves[] = {{0.5, 11}, {-0.5, 10}, {-0.51, 9}, {1.49, 11}, {2.5, 13}};
    // Each move counts from where the drag started, not from the last move, so the value stays 2 +
    // 1 = 3 throughout. Frames round after adding: 10.5 gives 11, 9.5 gives 10, and 9.49 gives 9.
    for (const auto& m : moves) {
        key->changeFrameAndValueBy({m.dx, 1});
        EXPECT_EQ(key->getRelFrame(), m.frame) << m.dx;
        EXPECT_DOUBLE_EQ(key->getValue(), 3) << m.dx;
        // The handle started 2 frames after its key and keeps that distance from the rounded
        // frame.
        EXPECT_DOUBLE_EQ(key->getC1Frame(), m.frame + 2) << m.dx;
    }
    key->cancelFrameAndValueTransform();
    EXPECT_EQ(key->getRelFrame(), 10);
    EXPECT_DOUBLE_EQ(key->getValue(), 2);
    kelotest::expectNear(key->getC1Point(), QPointF(12, 3), 1e-9);
    // A cancelled drag puts frame, value and handle back and leaves no entry for undo.
    EXPECT_EQ(recorded(), 0);

    // a finish after no change still records: frame, value, handle values (with the
    // value step), handle values
    key->startFrameAndValueTransform();
    key->finishFrameAndValueTransform();
    EXPECT_EQ(recorded(), 4);
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(key->getRelFrame(), 10);
    kelotest::expectNear(key->getC1Point(), QPointF(12, 3), 1e-9);
}

} // namespace
