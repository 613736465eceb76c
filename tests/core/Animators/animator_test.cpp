/*
 * Checks the key handling that animators share: keeping keys in frame order, finding them by frame
 * or timeline position, and moving, scaling, merging and removing them. Keys on one frame form a
 * group that counts as a single index until it is merged. The fixture's animator sits in a scene,
 * which supplies the current frame and the undo stack; newUndoRedoSet closes the open set, so
 * tests call it to separate preparation from the step they undo. Some tests build animators
 * without a scene, where nothing is recorded.
 */
#include "testanimators.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The helper addKey takes the value first and the frame second.
struct AnimatorFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ValAnimator> anim = SelfRef::sCreate<ValAnimator>("value");
    void SetUp() override { scene->ca_addChild(anim); }
};

TEST_F(AnimatorFixture, AppendOnCurrentFrameSwitchesRecordingOn)
{
    // Recording must already be on when listeners hear of the key, and the current key must be
    // settled before the added signal goes out. The scene stands at frame 0, so the key lands on
    // the current frame.
    QStringList order;
    QObject::connect(anim.get(), &Animator::anim_isRecordingChanged, [&]() { order << "rec"; });
    QObject::connect(anim.get(), &Animator::anim_changedKeyOnCurrentFrame,
                     [&](Key*) { order << "current"; });
    QObject::connect(anim.get(), &Animator::anim_addedKey, [&](Key*) { order << "added"; });
    anim->addKey(1, 0);
    EXPECT_EQ(order, (QStringList{"rec", "current", "added"}));
    EXPECT_TRUE(anim->anim_isRecording());
    scene->newUndoRedoSet();
    // The closed set carries the name of the recording switch, not one for the key.
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Set Recording");
}

TEST_F(AnimatorFixture, RemovingTheCurrentKeyClearsItEvenWithAnOverlap)
{
    const auto first = anim->addKey(1, 0);
    const auto second = anim->addKey(2, 0);
    anim->anim_removeKey(first);
    // The second key still lies on frame 0, yet the current key is cleared and the other key
    // doesn't take its place.
    EXPECT_EQ(anim->anim_getKeyOnCurrentFrame(), nullptr);
    EXPECT_EQ(anim->anim_getKeyCount(), 1);
}

TEST_F(AnimatorFixture, OverlappingGroups)
{
    // Added out of order and with two keys on frame 3, the list has the groups 1, 3 and 5 at
    // indices 0, 1 and 2.
    anim->addKey(1, 5);
    anim->addKey(1, 1);
    anim->addKey(1, 3);
    const auto dup = anim->addKey(1, 3);
    EXPECT_EQ(anim->frames(), (QList<int>{1, 3, 5}));
    EXPECT_TRUE(anim->anim_getKeys().isDuplicateAtIdex(1));

    // Frame, previous index and next index, with -1 for none. Frame 3 is on group 1 and gets the
    // groups around it, 0 and 2; frame 4 lies between groups and gets 1 and 2.
    const QList<std::tuple<int, int, int>> cases = {
        {3, 0, 2}, {4, 1, 2}, {0, -1, 0}, {5, 1, -1}, {9, 2, -1}};
    for (const auto& c : cases) {
        const auto ids = anim->anim_getKeys().prevAndNextId(std::get<0>(c));
        EXPECT_EQ(ids.first, std::get<1>(c)) << std::get<0>(c);
        EXPECT_EQ(ids.second, std::get<2>(c)) << std::get<0>(c);
    }
    EXPECT_EQ(anim->anim_getKeys().idAtFrame(2), -1);
    // Once one of the two keys has gone, the group remains with a single key and no longer counts
    // as a duplicate.
    anim->anim_removeKey(dup);
    EXPECT_FALSE(anim->anim_getKeys().isDuplicateAtIdex(1));
}

TEST_F(AnimatorFixture, KeyIdsAndFrames)
{
    EXPECT_EQ(anim->anim_getPrevAndNextKeyId(3), std::make_pair(-1, -1));
    // Without keys the range runs from 0 to -1, so a loop over it does nothing.
    EXPECT_EQ(anim->anim_frameRangeToKeyIdRange({2, 8}), (iValueRange{0, -1}));
    anim->addKey(1, 0);
    anim->addKey(2, 5);
    anim->addKey(3, 10);
    // The range widens to the nearest key outside each end: frame 2 reaches back to the key at 0
    // and frame 8 on to the key at 10. Ends that lie on keys, as in the next check, stay where
    // they are.
    EXPECT_EQ(anim->anim_frameRangeToKeyIdRange({2, 8}), (iValueRange{0, 2}));
    EXPECT_EQ(anim->anim_frameRangeToKeyIdRange({0, 10}), (iValueRange{0, 2}));
    // A fraction this close to 5 counts as standing on that key, so its neighbours are returned.
    // At 4.5 and 5.5 the key at 5 is itself a neighbour.
    EXPECT_EQ(anim->anim_getPrevAndNextKeyIdF(5.00005), std::make_pair(0, 2));
    EXPECT_EQ(anim->anim_getPrevAndNextKeyIdF(4.5), std::make_pair(0, 1));
    EXPECT_EQ(anim->anim_getPrevAndNextKeyIdF(5.5), std::make_pair(1, 2));
    int closest = 0;
    // Frame 7 is 2 away from the key at 5 and 3 away from the one at 10; from frame 8 the
    // distances are 3 and 2.
    EXPECT_TRUE(anim->anim_getClosestsKeyOccupiedRelFrame(7, closest));
    EXPECT_EQ(closest, 5);
    EXPECT_TRUE(anim->anim_getClosestsKeyOccupiedRelFrame(8, closest));
    EXPECT_EQ(closest, 10);
    const auto stray = StdSelfRef::sCreate<ValKey>(0, 7, anim.get());
    EXPECT_TRUE(anim->anim_hasNextKey(stray.get()));
    EXPECT_FALSE(anim->anim_hasPrevKey(stray.get()));
    EXPECT_EQ(anim->keyAt(5)->getPrevKey(), anim->keyAt(0));
    EXPECT_EQ(anim->keyAt(5)->getNextKey(), anim->keyAt(10));
    EXPECT_EQ(anim->keyAt(10)->getNextKey(), nullptr);
}

// Lookups answer from the span last found; every change of the list must be seen.
TEST_F(AnimatorFixture, KeyLookupsFollowEveryChangeOfTheKeys)
{
    struct Case
    {
        const char* name;
        std::function<void(ValAnimator&)> change;
        QList<std::tuple<int, int, int, int>> expected; // frame, prev, on, next
    };
    // The list starts with keys at 0 and 10, indices 0 and 1. Adding one at 4 makes it index 1 and
    // pushes the key at 10 to index 2, so a remembered index would be wrong as well as a
    // remembered span. Removing the key at 0 shifts the other way, and the key at 10 becomes index
    // 0.
    const QList<Case> cases = {
        {"added inside the span",
         [](ValAnimator& a) { a.addKey(7, 4); },
         {{3, 0, -1, 1}, {4, 0, 1, 2}, {5, 1, -1, 2}}},
        {"added on the frame",
         [](ValAnimator& a) { a.addKey(7, 5); },
         {{5, 0, 1, 2}, {6, 1, -1, 2}}},
        {"moved into the span",
         [](ValAnimator& a) { a.anim_moveKeyToRelFrame(a.keyAt(10), 6); },
         {{5, 0, -1, 1}, {6, 0, 1, -1}, {8, 1, -1, -1}}},
        {"removed",
         [](ValAnimator& a) { a.anim_removeKey(a.keyAt(0)->ref<Key>()); },
         {{5, -1, -1, 0}, {0, -1, -1, 0}, {10, -1, 0, -1}}},
        {"all removed", [](ValAnimator& a) { a.anim_removeAllKeys(); }, {{5, -1, -1, -1}}},
    };
    for (const auto& c : cases) {
        // A new animator for each case, so no span found earlier can carry over.
        const auto a = SelfRef::sCreate<ValAnimator>("a");
        a->addKey(1, 0);
        a->addKey(2, 10);
        // the span from 1 to 9 is found here and the change must end it
        ASSERT_EQ(a->anim_getPrevAndNextKeyId(5), std::make_pair(0, 1));
        ASSERT_EQ(a->anim_getKeyAtRelFrame(5), nullptr);
        c.change(*a);
        for (const auto& [frame, prev, on, next] : c.expected) {
            // The neighbours, the index on the frame and the key itself come from separate calls,
            // and they must agree after the change.
            EXPECT_EQ(a->anim_getPrevAndNextKeyId(frame), std::make_pair(prev, next))
                << c.name << " at " << frame;
            EXPECT_EQ(a->anim_getKeys().idAtFrame(frame), on) << c.name << " at " << frame;
            EXPECT_EQ(a->anim_getKeyAtRelFrame(frame),
                      on == -1 ? nullptr : a->anim_getKeyAtIndex<Key>(on))
                << c.name << " at " << frame;
        }
    }
}

// The key shown on the current frame follows frame steps within and out of a span.
TEST_F(AnimatorFixture, KeyOnCurrentFrameFollowsFrameSteps)
{
    anim->addKey(1, 0);
    anim->addKey(2, 4);
    // Scene frame and the frame of the key expected there, -1 for none. The steps stay within the
    // span between the keys, land on a key, pass the last key and jump back over the span.
    const QList<std::pair<int, int>> steps = {{1, -1}, {2, -1}, {4, 4}, {5, -1}, {0, 0}, {3, -1}};
    for (const auto& [frame, keyFrame] : steps) {
        scene->anim_setAbsFrame(frame);
        const auto key = anim->anim_getKeyOnCurrentFrame();
        EXPECT_EQ(key ? key->getRelFrame() : -1, keyFrame) << frame;
    }
    // The steps leave the scene at frame 3, so the new key is current as soon as it is added.
    // Moving it to 2 clears the current key without a frame step, and going to frame 2 finds it
    // again.
    anim->addKey(3, 3);
    ASSERT_NE(anim->anim_getKeyOnCurrentFrame(), nullptr);
    anim->anim_moveKeyToRelFrame(anim->keyAt(3), 2);
    EXPECT_EQ(anim->anim_getKeyOnCurrentFrame(), nullptr);
    scene->anim_setAbsFrame(2);
    EXPECT_EQ(anim->anim_getKeyOnCurrentFrame(), anim->keyAt(2));
}

// The first range is the stretch around the frame in which the value stays the same, a single
// frame where it changes. The second is the stretch longer than one frame that a search from the
// frame should return.
struct IdenticalCase
{
    QList<std::pair<int, int>> keys; // frame, value
    int frame;
    iValueRange expected;
    iValueRange expectedNext;
};

TEST_F(AnimatorFixture, IdenticalRanges)
{
    // Before the first key and after the last one the value is held without end, so such ranges
    // reach these limits.
    const int E0 = iValueRange::EMIN;
    const int E1 = iValueRange::EMAX;
    // With values 1, 1, 2, 3 at frames 0, 5, 10, 15, frame 2 lies between equal keys and its range
    // joins the held stretch before them, from the lower limit to 5. Frame 11 lies between 2 and
    // 3, so its range is 11 alone, and the next longer one starts at the last key, 15.
    const QList<IdenticalCase> cases = {
        {{{0, 1}, {10, 2}}, 5, {5, 5}, {10, E1}},
        {{{0, 1}, {10, 2}}, 12, {10, E1}, {10, E1}},
        {{{0, 1}, {10, 2}}, -3, {E0, 0}, {10, E1}},
        {{{0, 1}, {10, 1}}, 5, {E0, E1}, {E0, E1}},
        {{{0, 1}}, 5, {E0, E1}, {E0, E1}},
        {{{0, 1}, {5, 2}, {10, 2}}, 1, {1, 1}, {5, E1}},
        {{{0, 1}, {5, 2}, {10, 2}}, 5, {5, E1}, {5, E1}},
        {{{0, 1}, {5, 1}, {10, 2}, {15, 3}}, 2, {E0, 5}, {E0, 5}},
        {{{0, 1}, {5, 1}, {10, 2}, {15, 3}}, 11, {11, 11}, {15, E1}},
    };
    for (const auto& c : cases) {
        const auto a = SelfRef::sCreate<ValAnimator>("a");
        for (const auto& k : c.keys)
            a->addKey(k.second, k.first);
        EXPECT_EQ(a->prp_getIdenticalRelRange(c.frame), c.expected) << c.frame;
        EXPECT_EQ(a->prp_nextNonUnaryIdenticalRelRange(c.frame), c.expectedNext) << c.frame;
    }
}

TEST_F(AnimatorFixture, ScaledFramesRoundHalfUp)
{
    // Halves go towards the larger number and not away from zero, so 2.5 gives 3 but -2.5 gives
    // -2. A scaled half frame therefore moves the same way on both sides of zero.
    const QList<std::pair<qreal, int>> rounding = {{2.5, 3}, {-2.5, -2}, {-2.6, -3},
                                                   {2.4, 2}, {-0.5, 0},  {0.5, 1}};
    for (const auto& c : rounding)
        EXPECT_EQ(Key::sRoundHalfUp(c.first), c.second) << c.first;

    anim->addKey(1, 1);
    anim->addKey(2, 2);
    anim->addKey(3, 3);
    anim->anim_scaleTime(0, 2);
    EXPECT_EQ(anim->frames(), (QList<int>{2, 4, 6}));
    // A factor of -1 mirrors the keys about frame 3, so 2, 4, 6 become 4, 2, 0. The list has to be
    // put back in frame order, and the key with value 3, formerly last, is now first.
    anim->anim_scaleTime(3, -1);
    EXPECT_EQ(anim->frames(), (QList<int>{0, 2, 4}));
    EXPECT_EQ(anim->keyAt(0)->mValue, 3);
    // 2 * 2.5 about a pivot of 0: 4 * 1.25 = 5, 0 stays, 2 * 1.25 = 2.5 -> 3
    anim->anim_scaleTime(0, 1.25);
    EXPECT_EQ(anim->frames(), (QList<int>{0, 3, 5}));
}

TEST_F(AnimatorFixture, ScalingDuringADragStartsFromTheSavedFrame)
{
    const auto key = anim->addKey(1, 4);
    anim->anim_addKeyToSelected(key.get());
    anim->anim_startSelectedKeysTransform();
    // Both scales count from frame 4, where the key stood when the drag began: 4 * 2 = 8, then 4 *
    // 3 = 12. Scaling the moved frame again would give 24.
    anim->anim_scaleSelectedKeysFrame(0, 2);
    anim->anim_scaleSelectedKeysFrame(0, 3);
    EXPECT_EQ(key->getRelFrame(), 12);
    anim->anim_cancelSelectedKeysTransform();
    EXPECT_EQ(key->getRelFrame(), 4);
}

TEST_F(AnimatorFixture, DragOntoOccupiedFrameMergesAndUndoRestoresBoth)
{
    const auto moved = anim->addKey(1, 2);
    const auto other = anim->addKey(2, 6);
    // Closes the set with the two added keys, so the undo below takes back the drag alone.
    scene->newUndoRedoSet();
    anim->anim_addKeyToSelected(moved.get());
    anim->anim_startSelectedKeysTransform();
    // Unlike the scales, these steps add up: 2 + 2 + 2 = 6, the frame of the other key.
    anim->anim_incSelectedKeysFrame(2);
    anim->anim_incSelectedKeysFrame(2);
    EXPECT_TRUE(anim->anim_getKeys().isDuplicateAtIdex(0));
    // the selected key stands for the group
    EXPECT_EQ(anim->keyAt(6), moved.get());
    // Finishing the drag merges the group and keeps only the selected key.
    anim->anim_finishSelectedKeysTransform();
    scene->newUndoRedoSet();
    EXPECT_EQ(anim->anim_getKeyCount(), 1);
    EXPECT_EQ(anim->keyAt(6), moved.get());
    // The key merged away still names its animator as parent although it has left the list, and
    // undo puts this same object back.
    EXPECT_EQ(other->getParentAnimator(), anim.get());

    scene->undo();
    EXPECT_EQ(anim->frames(), (QList<int>{2, 6}));
    EXPECT_EQ(anim->keyAt(2), moved.get());
    EXPECT_EQ(anim->keyAt(6), other.get());
    EXPECT_EQ(anim->keyAt(6)->mValue, 2);
    // Undoing moves and re-adds keys, but this must not leave new entries waiting in the open set.
    EXPECT_FALSE(scene->getUndoRedoStack()->recording());

    scene->redo();
    EXPECT_EQ(anim->anim_getKeyCount(), 1);
    EXPECT_EQ(anim->keyAt(6), moved.get());
}

TEST_F(AnimatorFixture, MergeKeepsTheLastJoinedWithoutSelection)
{
    const auto first = anim->addKey(1, 3);
    const auto second = anim->addKey(2, 3);
    // Neither key is selected, so the one added last is kept.
    anim->anim_mergeKeysIfNeeded();
    EXPECT_EQ(anim->keyAt(3), second.get());
    EXPECT_EQ(anim->anim_getKeyCount(), 1);
}

TEST_F(AnimatorFixture, RecordingOffRemovesEveryKeyUndoably)
{
    anim->addKey(1, 2);
    anim->addKey(1, 4);
    scene->newUndoRedoSet();
    // Adding keys has already switched recording on, so this changes nothing and must not start an
    // undo entry.
    anim->anim_setRecording(true);
    EXPECT_FALSE(scene->getUndoRedoStack()->recording());
    anim->anim_setRecording(false);
    EXPECT_FALSE(anim->anim_hasKeys());
    EXPECT_FALSE(anim->anim_isRecording());
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Remove Key");
    // One undo brings back both keys and the recording state together.
    scene->undo();
    EXPECT_EQ(anim->frames(), (QList<int>{2, 4}));
    EXPECT_TRUE(anim->anim_isRecording());
}

TEST_F(AnimatorFixture, KeyFrameUndoEntries)
{
    const auto key = anim->addKey(1, 2);
    scene->newUndoRedoSet();
    // The key already stands on frame 2, yet the action still makes an entry of its own.
    key->moveToRelFrameAction(2);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo KeyFrame Change");

    // a key without a scene records nothing
    const auto lone = SelfRef::sCreate<ValAnimator>("lone");
    const auto loneKey = lone->addKey(1, 1);
    // The key must still move although there is no undo stack to write to.
    EXPECT_NO_THROW(loneKey->moveToRelFrameAction(3));
    EXPECT_EQ(lone->frames(), QList<int>{3});
}

TEST_F(AnimatorFixture, SelectionLists)
{
    const auto k1 = anim->addKey(1, 1);
    const auto k2 = anim->addKey(1, 2);
    QList<Animator*> animators;
    // Selects the key and adds its animator to the list. Calling it twice for one key, or for
    // another key of the same animator, must not enter the animator again.
    k1->addToSelection(animators);
    k1->addToSelection(animators);
    k2->addToSelection(animators);
    EXPECT_EQ(animators, QList<Animator*>{anim.get()});
    EXPECT_EQ(anim->anim_getSelectedKeys(), (QList<Key*>{k1.get(), k2.get()}));
    EXPECT_EQ(anim->anim_getLowestAbsFrameForSelectedKey(), 1);
    anim->anim_deselectAllKeys();
    // With nothing selected the result is the upper limit, so it can't win when a minimum is taken
    // over several animators.
    EXPECT_EQ(anim->anim_getLowestAbsFrameForSelectedKey(), iValueRange::EMAX);
    EXPECT_FALSE(k1->isSelected());
}

TEST_F(AnimatorFixture, RemoveKeysInARange)
{
    for (const int f : {1, 3, 5, 7, 9})
        anim->addKey(1, f);
    // Both ends belong to the range: the keys at 3 and 7 go along with the one at 5.
    anim->anim_removeKeys({3, 7}, false);
    EXPECT_EQ(anim->frames(), (QList<int>{1, 9}));
}

// The key under a timeline position: at pixelsPerFrame 20 and key size 10 a key's
// centre is at 10 + 20 * frame; positions 3 pixels off hit, 6 pixels off miss.
TEST_F(AnimatorFixture, TimelineHitTestAtKeyEdges)
{
    const auto key = anim->addKey(1, 4);
    // The centre is at 10 + 20 * 4 = 90 and the reach is half the key size, 5 pixels to each side.
    // Positions 85 and 95 still hit, 84 and 96 don't.
    const QList<std::pair<qreal, bool>> cases = {{90, true},  {87, true},   {93, true},
                                                 {85, true},  {95, true},   {84, false},
                                                 {96, false}, {104, false}, {70, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(anim->anim_getKeyAtPos(c.first, 0, 20, 10) == key.get(), c.second) << c.first;
    }
    // the row may start at another scene frame
    EXPECT_EQ(anim->anim_getKeyAtPos(30, 3, 20, 10), key.get());

    // complex keys are hit within three quarters of the key size
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    group->ca_addChild(anim);
    // Three quarters of 10 is a width of 7.5, or 3.75 to each side of 90: 3 pixels off hits, 4.5
    // misses.
    EXPECT_NE(group->anim_getKeyAtPos(93, 0, 20, 10), nullptr);
    EXPECT_EQ(group->anim_getKeyAtPos(94.5, 0, 20, 10), nullptr);

    // narrow frames: the nearest frames within reach, the highest wins
    const auto next = anim->addKey(1, 5);
    // At 4 pixels per frame the position 24.9 lies over frame 6, which has no key. The key at 5
    // has its centre at 22, 2.9 away and within the reach of 5, so looking at the frame under the
    // position alone would miss it.
    EXPECT_EQ(anim->anim_getKeyAtPos(5 * 4 + 4.9, 0, 4, 10), next.get());

    QList<Key*> keys;
    // The rectangle is in frames, from 3.6 to 4.8. The key at 4 is drawn around 4.5 and 10 / 20 =
    // 0.5 frames wide, so it spans 4.25 to 4.75 and is inside, while the key at 5 starts at 5.25.
    anim->anim_getKeysInRect(QRectF(3.6, 0, 1.2, 1), 20, keys, 10);
    EXPECT_EQ(keys, QList<Key*>{key.get()});
}

} // namespace
