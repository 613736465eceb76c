/*
 * Checks how a keyed number animator cuts its curve into paths, bounds and couples the handles of
 * its keys, finds points near a position and draws the curve outside its keys. Keys are added with
 * addKey(value, frame) to the animator the fixture supplies. Handle positions are stored through
 * the Var setters, but what the getters report may be clamped by neighbouring keys, so the two can
 * differ. Tests on undo close the open set with newUndoRedoSet() before the change they measure.
 */
#include "qrealkeysfixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using GraphFixture = QrealKeysFixture;

TEST_F(GraphFixture, PathListFollowsDistinctKeyFrames)
{
    // Without keys one path still covers the whole frame range.
    ASSERT_EQ(anim->graph_getPaths().count(), 1);
    EXPECT_EQ(anim->graph_getPaths().first().fRange, iValueRange::EMINMAX);
    const auto a = addKey(1, 10);
    addKey(2, 20);
    // Two distinct key frames give three paths: up to 10, 10 to 20, and from 20 on.
    ASSERT_EQ(anim->graph_getPaths().count(), 3);
    EXPECT_EQ(anim->graph_getPaths().at(1).fRange, (iValueRange{10, 20}));
    // a key dragged over another leaves the list alone, in both directions
    const auto dup = addKey(3, 20);
    EXPECT_EQ(anim->graph_getPaths().count(), 3);
    // The other key at 20 remains, so the boundary there must survive the removal.
    anim->anim_removeKey(dup);
    EXPECT_EQ(anim->graph_getPaths().count(), 3);
    anim->anim_removeKey(a);
    // Only frame 20 is left as a boundary: one path ends there and the other runs on without end.
    ASSERT_EQ(anim->graph_getPaths().count(), 2);
    EXPECT_EQ(anim->graph_getPaths().at(0).fRange.max, 20);
    EXPECT_EQ(anim->graph_getPaths().at(1).fRange.max, iValueRange::EMAX);
    // Frames 0 to 30 cross the boundary at 20 and touch both paths, while 0 to 5 stay within the
    // first.
    EXPECT_EQ(anim->graph_relFrameRangeToGraphPathIdRange({0, 30}), std::make_pair(0, 1));
    EXPECT_EQ(anim->graph_relFrameRangeToGraphPathIdRange({0, 5}), std::make_pair(0, 0));
}

TEST_F(GraphFixture, HandlesCannotPassTheNeighbours)
{
    const auto a = addKey(0, 0);
    const auto b = addKey(0, 10);
    a->setC1Enabled(true);
    b->setC0Enabled(true);
    a->setC1FrameVar(25);
    a->setC1ValueVar(4);
    b->setC0FrameVar(5);
    anim->graph_constrainCtrlsFrameValues();
    // alone, an enabled handle reports its stored frame; its value is clamped
    EXPECT_DOUBLE_EQ(a->getC1Frame(), 25);
    // The next key is at 10 but the handle is stored at 25, so its value shrinks by 10/25: 4 * 0.4
    // = 1.6.
    EXPECT_DOUBLE_EQ(a->getC1Value(), 1.6);
    // with both handles on, the handle keeps its direction and shrinks into range
    a->setC0Enabled(true);
    EXPECT_DOUBLE_EQ(a->getC1Frame(), 10);
    EXPECT_DOUBLE_EQ(a->getC1Value(), 1.6);
}

TEST_F(GraphFixture, AKeyAddedBetweenTwoBoundsTheirHandles)
{
    const auto a = addKey(0, 0);
    const auto b = addKey(0, 20);
    for (const auto& key : {a, b}) {
        key->setC0Enabled(true);
        key->setC1Enabled(true);
    }
    a->setC1FrameVar(18);
    b->setC0FrameVar(2);
    // Frame 18 lies before the next key at 20, so at this point nothing limits the handle.
    ASSERT_DOUBLE_EQ(a->getC1Frame(), 18);
    // No explicit constraint call follows: adding the key has to be enough to bound the handles on
    // both sides of it.
    addKey(0, 10);
    EXPECT_LE(a->getC1Frame(), 10);
    EXPECT_GE(b->getC0Frame(), 10);
}

TEST_F(GraphFixture, ScalingBackwardsSwapsHandleRoles)
{
    const auto key = addKey(1, 10);
    key->setC0Enabled(true);
    key->setC0FrameVar(8);
    key->setC0ValueVar(0);
    // The right handle gets a value of its own, so that the 0 found there after scaling can only
    // have come from the left handle.
    key->setC1ValueVar(3);
    // Scaling by -1 around frame 0 turns key 10 into -10 and handle 8 into -8. The handle that was
    // left of its key is now right of it, so position and enabled state must change sides.
    key->scaleFrameAndUpdateParentAnimator(0, -1, false);
    EXPECT_EQ(key->getRelFrame(), -10);
    EXPECT_FALSE(key->getC0Enabled());
    EXPECT_TRUE(key->getC1Enabled());
    EXPECT_DOUBLE_EQ(key->getC1Frame(), -8);
    EXPECT_DOUBLE_EQ(key->getC1Value(), 0);
}

TEST_F(GraphFixture, HandleCoupling)
{
    const auto key = addKey(2, 10);
    key->setC0Enabled(true);
    key->setC1Enabled(true);
    key->setCtrlsMode(CtrlsMode::symmetric);
    // The handle is now 3 frames and 2 units from the key at (10, 2), so its mirror image is (7,
    // 0).
    key->getC1GraphPoint()->setFrameAndValue(13, 4, 1, 1);
    EXPECT_DOUBLE_EQ(key->getC0Frame(), 7);
    EXPECT_DOUBLE_EQ(key->getC0Value(), 0);

    key->setCtrlsMode(CtrlsMode::corner);
    key->getC1GraphPoint()->setFrameAndValue(12, 2, 1, 1);
    EXPECT_DOUBLE_EQ(key->getC0Frame(), 7);

    // smooth: the other handle keeps its on-screen length on the opposite side
    key->setCtrlsMode(CtrlsMode::smooth);
    key->getC1GraphPoint()->setFrameAndValue(16, 2, 1, 1);
    // The left handle was at (7, 0), an offset of (-3, -2) with length sqrt(13) at one pixel per
    // unit. The right one now points straight ahead, so the left one lies that far straight back,
    // at the key's value 2.
    EXPECT_NEAR(key->getC0Frame(), 10 - std::sqrt(13.), 1e-9);
    EXPECT_NEAR(key->getC0Value(), 2, 1e-9);
}

TEST_F(GraphFixture, EnableActionRecordsOnlyChanges)
{
    const auto key = addKey(2, 10);
    // Closes the set that holds the added key, so the next call reports only what the action
    // recorded.
    scene->newUndoRedoSet();
    key->setC0EnabledAction(false);
    EXPECT_FALSE(scene->newUndoRedoSet());
    key->setC0EnabledAction(true);
    // The call also ends the set, which makes the change one step for the undo below.
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_FALSE(key->getC0Enabled());
}

TEST_F(GraphFixture, FrameConstraintsOfDraggedPoints)
{
    const auto a = addKey(0, 0);
    const auto b = addKey(0, 10);
    qreal min;
    qreal max;
    b->setCtrlsMode(CtrlsMode::smooth);
    anim->graph_getFrameConstraints(b.get(), QrealPointType::c1Pt, min, max);
    // With no key after frame 10 the handle may go 5000 frames beyond its own key.
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(10., 5010.));
    b->setCtrlsMode(CtrlsMode::symmetric);
    b->setC0Enabled(true);
    anim->graph_getFrameConstraints(b.get(), QrealPointType::c1Pt, min, max);
    // In symmetric mode the left handle mirrors this one and may not pass the key at 0. That
    // leaves 10 frames on either side, hence 20 as the upper limit.
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(10., 20.));
    anim->graph_getFrameConstraints(a.get(), QrealPointType::c0Pt, min, max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(-5000., 0.));
}

TEST_F(GraphFixture, SelectedSegmentsAndPointsNearby)
{
    QList<std::shared_ptr<QrealKey>> keys;
    for (int i = 0; i < 5; i++)
        keys << addKey(i, i * 10);
    anim->anim_addKeyToSelected(keys[1].get());
    anim->anim_addKeyToSelected(keys[2].get());
    anim->anim_addKeyToSelected(keys[4].get());
    QList<QList<GraphKey*>> segments;
    anim->graph_getSelectedSegments(segments);
    // A segment needs both of its end keys selected. Key 4 is selected without key 3, so it forms
    // none.
    ASSERT_EQ(segments.count(), 1);
    EXPECT_EQ(segments.first(), (QList<GraphKey*>{keys[1].get(), keys[2].get()}));

    const auto point = keys[3]->getKeyGraphPoint();
    // At 10 pixels a frame, 30.5 is 5 pixels from the point and 30.7 is 7, on either side of the
    // reach.
    EXPECT_TRUE(point->isNear(30.5, 3, 10, 1));
    EXPECT_FALSE(point->isNear(30.7, 3, 10, 1));
    // the value comes first here
    EXPECT_EQ(anim->graph_getPointAt(3, 30, 10, 1), point);
    EXPECT_EQ(anim->graph_getPointAt(30, 3, 10, 1), nullptr);
}

} // namespace

// Outside the keys a number holds its end keys' values: the drawn curve is flat there,
// at the value the animator gives.
TEST_F(GraphFixture, CurveOutsideTheKeysHoldsTheEndValues)
{
    anim->setCurrentBaseValue(3);
    // A null key stands for a missing neighbour: two nulls ask for the curve of an animator
    // without keys, one null for the stretch before the first or after the last key.
    const auto none = anim->graph_getPathForSegment(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(lineValueAt(none, -100), 3);
    EXPECT_DOUBLE_EQ(lineValueAt(none, 100), 3);

    const auto first = addKey(2, 5);
    const auto last = addKey(7, 10);
    const auto before = anim->graph_getPathForSegment(nullptr, first.get());
    const auto after = anim->graph_getPathForSegment(last.get(), nullptr);
    for (const qreal frame : {-40., 0., 4.5}) {
        EXPECT_DOUBLE_EQ(lineValueAt(before, frame), 2) << frame;
        EXPECT_DOUBLE_EQ(lineValueAt(before, frame), anim->getBaseValue(frame)) << frame;
    }
    for (const qreal frame : {10.5, 30., 4000.}) {
        EXPECT_DOUBLE_EQ(lineValueAt(after, frame), 7) << frame;
        EXPECT_DOUBLE_EQ(lineValueAt(after, frame), anim->getBaseValue(frame)) << frame;
    }
}
