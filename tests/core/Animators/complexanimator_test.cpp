#include "testanimators.h"

#include "Animators/complexkey.h"

#include <gtest/gtest.h>

namespace {

QList<Property*> childList(const ComplexAnimator& group)
{
    QList<Property*> result;
    for (const auto& child : group.ca_getChildren())
        result << child.get();
    return result;
}

TEST(ComplexAnimator, DisabledWhileEmpty)
{
    ShiftedGroup group("group");
    EXPECT_TRUE(group.SWT_isDisabled());
    const auto child = SelfRef::sCreate<ValAnimator>("a");
    group.ca_addChild(child);
    EXPECT_FALSE(group.SWT_isDisabled());
    group.ca_removeChild(child);
    EXPECT_TRUE(group.SWT_isDisabled());

    ShiftedGroup box("box");
    box.ca_setDisabledWhenEmpty(false);
    EXPECT_FALSE(box.SWT_isDisabled());
    box.ca_addChild(child);
    box.ca_removeChild(child);
    EXPECT_FALSE(box.SWT_isDisabled());
}

TEST(ComplexAnimator, ChildOrder)
{
    ShiftedGroup group("group");
    QList<qsptr<ValAnimator>> c;
    for (const auto name : {"W", "X", "Y", "Z"}) {
        c << SelfRef::sCreate<ValAnimator>(name);
        group.ca_addChild(c.last());
    }
    group.ca_insertChild(c[0], 3);
    EXPECT_EQ(childList(group), (QList<Property*>{c[1].get(), c[2].get(), c[0].get(), c[3].get()}));
    group.ca_moveChildAbove(c[0].get(), c[2].get());
    EXPECT_EQ(childList(group), (QList<Property*>{c[1].get(), c[2].get(), c[0].get(), c[3].get()}));
    group.ca_moveChildBelow(c[3].get(), c[1].get());
    EXPECT_EQ(childList(group), (QList<Property*>{c[3].get(), c[1].get(), c[2].get(), c[0].get()}));
    group.ca_moveChildInList(c[3].get(), 0, 99);
    EXPECT_EQ(group.ca_getChildPropertyIndex(c[3].get()), 3);
    EXPECT_THROW(group.ca_swapChildren(0, 5), std::runtime_error);
    EXPECT_THROW(group.ca_getChildAt(-1), std::runtime_error);
}

TEST(ComplexAnimator, ShownPropertyIsAChildAsLongAsItStaysOne)
{
    ShiftedGroup group("group");
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    auto b = SelfRef::sCreate<ValAnimator>("b");
    const auto stranger = SelfRef::sCreate<ValAnimator>("stranger");
    group.ca_addChild(a);
    group.ca_addChild(b);
    EXPECT_EQ(group.ca_getShownProperty(), nullptr);
    group.ca_setShownProperty(stranger.get());
    EXPECT_EQ(group.ca_getShownProperty(), nullptr);
    group.ca_setShownProperty(a.get());
    EXPECT_EQ(group.ca_getShownProperty(), a.get());
    group.ca_removeChild(a);
    EXPECT_EQ(group.ca_getShownProperty(), nullptr);
    group.ca_setShownProperty(b.get());
    group.ca_removeAllChildren();
    b.reset();
    EXPECT_EQ(group.ca_getShownProperty(), nullptr);
}

TEST(ComplexAnimator, ComplexKeysFollowChildKeys)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    a->addKey(1, 5);
    a->addKey(2, 10);
    group->ca_addChild(a);
    EXPECT_EQ(complexKeyFrames(group.get()), (QList<int>{5, 10}));
    const auto b = SelfRef::sCreate<ValAnimator>("b");
    b->addKey(3, 10);
    group->ca_addChild(b);
    ASSERT_EQ(complexKeyFrames(group.get()), (QList<int>{5, 10}));
    const auto at10 = group->anim_getKeyAtRelFrame<ComplexKey>(10);
    EXPECT_EQ(at10->getChildKeysCount(), 2);
    group->ca_removeChild(b);
    EXPECT_EQ(at10->getChildKeysCount(), 1);
    group->ca_removeChild(a);
    EXPECT_FALSE(group->anim_hasKeys());
}

// A mirroring key stands for the keys below on its frame, as the timeline's
// ancestor rows use it: selecting it selects them, dragging them moves it, undo
// brings both back, and a group's shift or a time scale moves the record.
TEST(ComplexAnimator, MirroredKeysSelectAndMoveThroughTheKeysBelow)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto outer = SelfRef::sCreate<ShiftedGroup>("outer");
    const auto inner = SelfRef::sCreate<ShiftedGroup>("inner", 2);
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    const auto b = SelfRef::sCreate<ValAnimator>("b");
    const auto c = SelfRef::sCreate<ValAnimator>("c");
    inner->ca_addChild(a);
    inner->ca_addChild(b);
    outer->ca_addChild(inner);
    outer->ca_addChild(c);
    scene->ca_addChild(outer);
    const auto ka = a->addKey(1, 4);
    const auto kb = b->addKey(2, 4);
    const auto kbLater = b->addKey(3, 9);
    const auto kc = c->addKey(4, 6);
    ASSERT_EQ(complexKeyFrames(outer.get()), (QList<int>{6, 11}));
    ASSERT_EQ(complexKeyFrames(inner.get()), (QList<int>{4, 9}));

    const auto at6 = outer->anim_getKeyAtRelFrame<ComplexKey>(6);
    EXPECT_EQ(at6->getChildKeysCount(), 2);
    EXPECT_TRUE(at6->hasKey(kc.get()));
    EXPECT_TRUE(at6->hasKey(inner->anim_getKeyAtRelFrame(4)));
    QList<Animator*> selected;
    at6->addToSelection(selected);
    EXPECT_EQ(selected.count(), 3);
    EXPECT_TRUE(ka->isSelected() && kb->isSelected() && kc->isSelected());
    EXPECT_FALSE(kbLater->isSelected());
    EXPECT_TRUE(at6->isSelected());
    const auto at11 = outer->anim_getKeyAtRelFrame(11);
    EXPECT_FALSE(at11->isSelected());
    EXPECT_FALSE(at11->isDescendantSelected());
    // a mirror is the same object while its frame keeps a key
    EXPECT_EQ(outer->anim_getKeyAtRelFrame(6), at6);

    // the timeline's drag of the selected keys, then its undo
    const std::weak_ptr<StdSelfRef> held = at6->weakSelf();
    scene->newUndoRedoSet();
    for (const auto anim : selected)
        anim->anim_startSelectedKeysTransform();
    for (const auto anim : selected)
        anim->anim_incSelectedKeysFrame(4);
    for (const auto anim : selected)
        anim->anim_finishSelectedKeysTransform();
    scene->newUndoRedoSet();
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{10, 11}));
    EXPECT_EQ(complexKeyFrames(inner.get()), (QList<int>{8, 9}));
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(outer->anim_getKeyAtRelFrame(10)->isSelected());
    EXPECT_FALSE(outer->anim_getKeyAtRelFrame(11)->isDescendantSelected());
    scene->undo();
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{6, 11}));
    EXPECT_EQ(a->frames(), QList<int>{4});
    EXPECT_EQ(c->frames(), QList<int>{6});
    scene->redo();
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{10, 11}));

    // deselecting through the mirror reaches the keys below it
    QList<Animator*> deselected;
    outer->anim_getKeyAtRelFrame(10)->removeFromSelection(deselected);
    EXPECT_FALSE(ka->isSelected() || kb->isSelected() || kc->isSelected());
    // one of the keys below selected: the mirror is not, but holds a selected one
    kc->addToSelection(deselected);
    EXPECT_FALSE(outer->anim_getKeyAtRelFrame(10)->isSelected());
    EXPECT_TRUE(outer->anim_getKeyAtRelFrame(10)->isDescendantSelected());

    // the record follows a group's own shift and a scaled time
    inner->setShift(5);
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{10, 13, 14}));
    outer->anim_scaleTime(0, 2);
    EXPECT_EQ(c->frames(), QList<int>{20});
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{20, 26, 28}));
}

// Keys of children below groups with own frame shifts land in every complex
// animator above at the right scene frame, and go when the child goes.
TEST(ComplexAnimator, NestedShiftedGroupsMirrorAtAbsoluteFrames)
{
    const auto outer = SelfRef::sCreate<ShiftedGroup>("outer", 100);
    const auto middle = SelfRef::sCreate<ShiftedGroup>("middle", 10);
    const auto inner = SelfRef::sCreate<ShiftedGroup>("inner");
    const auto leaf = SelfRef::sCreate<ValAnimator>("leaf");
    leaf->addKey(1, 3);
    leaf->addKey(2, 7);
    inner->ca_addChild(leaf);
    middle->ca_addChild(inner);
    outer->ca_addChild(middle);

    EXPECT_EQ(leaf->anim_getKeys().first()->getAbsFrame(), 113);
    EXPECT_EQ(complexKeyFrames(inner.get()), (QList<int>{3, 7}));
    EXPECT_EQ(complexKeyFrames(middle.get()), (QList<int>{3, 7}));
    // the outer group's relative frames are 100 before the scene's
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{13, 17}));
    for (const auto key : outer->anim_getKeys()) {
        EXPECT_EQ(key->getAbsFrame(),
                  leaf->anim_getKeys().atId(0)->getAbsFrame() + (key->getRelFrame() == 13 ? 0 : 4));
    }

    // a key added later below mirrors too, and moving it moves its mirrors
    const auto key = leaf->addKey(3, 20);
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{13, 17, 30}));
    key->moveToRelFrame(4);
    EXPECT_EQ(complexKeyFrames(outer.get()), (QList<int>{13, 14, 17}));
    EXPECT_EQ(complexKeyFrames(middle.get()), (QList<int>{3, 4, 7}));

    inner->ca_removeChild(leaf);
    EXPECT_FALSE(inner->anim_hasKeys());
    EXPECT_FALSE(middle->anim_hasKeys());
    EXPECT_FALSE(outer->anim_hasKeys());
}

TEST(ComplexAnimator, RecordingFollowsChildren)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    const auto b = SelfRef::sCreate<ValAnimator>("b");
    group->ca_addChild(a);
    group->ca_addChild(b);
    int signals_ = 0;
    QObject::connect(group.get(), &Animator::anim_isRecordingChanged, [&]() { signals_++; });
    a->addKey(1, 1);
    EXPECT_FALSE(group->anim_isRecording());
    EXPECT_TRUE(group->anim_isDescendantRecording());
    EXPECT_EQ(signals_, 1);
    b->addKey(1, 1);
    EXPECT_TRUE(group->anim_isRecording());
}

TEST(ComplexAnimator, ChildRangesTravelUp)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    QList<std::pair<iValueRange, bool>> reports;
    QObject::connect(group.get(), &Property::prp_absFrameRangeChanged,
                     [&](const iValueRange& r, bool clip) { reports << std::make_pair(r, clip); });
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    group->ca_addChild(a);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().first, iValueRange::EMINMAX);
    EXPECT_TRUE(reports.last().second);
    a->addKey(1, 5);
    a->addKey(2, 10);
    reports.clear();
    a->keyAt(10)->mValue = 3;
    a->keyAt(10)->afterKeyChanged();
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().first, (iValueRange{6, iValueRange::EMAX}));
}

// Keys, ranges and recording reach exactly the complex animators whose child
// lists hold the property, before the child's own receivers hear of them.
TEST(ComplexAnimator, ChildTellsOnlyTheListsThatHoldIt)
{
    const auto first = SelfRef::sCreate<ShiftedGroup>("first");
    const auto second = SelfRef::sCreate<ShiftedGroup>("second");
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    int firstReports = 0;
    int secondReports = 0;
    QObject::connect(first.get(), &Property::prp_absFrameRangeChanged, [&]() { firstReports++; });
    QObject::connect(second.get(), &Property::prp_absFrameRangeChanged, [&]() { secondReports++; });
    QList<bool> mirroredFirst;
    QObject::connect(a.get(), &Animator::anim_addedKey, [&](Key* key) {
        mirroredFirst << (second->anim_getKeyAtRelFrame(key->getRelFrame()) != nullptr);
    });

    first->ca_addChild(a);
    first->ca_removeChild(a);
    second->ca_addChild(a);
    firstReports = secondReports = 0;
    a->addKey(1, 5);
    EXPECT_FALSE(first->anim_hasKeys());
    EXPECT_EQ(complexKeyFrames(second.get()), QList<int>{5});
    EXPECT_EQ(mirroredFirst, QList<bool>{true});
    EXPECT_EQ(firstReports, 0);
    EXPECT_GT(secondReports, 0);
    EXPECT_FALSE(first->anim_isDescendantRecording());
    EXPECT_TRUE(second->anim_isDescendantRecording());

    // held by both lists, as a gradient shared by two paint settings: the last
    // to take it is its parent, and both mirror its keys
    first->ca_addChild(a);
    EXPECT_EQ(a->getParent(), first.get());
    a->addKey(2, 8);
    EXPECT_EQ(complexKeyFrames(first.get()), (QList<int>{5, 8}));
    EXPECT_EQ(complexKeyFrames(second.get()), (QList<int>{5, 8}));

    // a handler that takes it out of the other list meanwhile spares that list
    QObject::connect(first.get(), &Property::prp_absFrameRangeChanged, [&]() {
        if (second->ca_getChildPropertyIndex(a.get()) != -1)
            second->ca_removeChild(a);
    });
    a->addKey(3, 9);
    EXPECT_EQ(complexKeyFrames(first.get()), (QList<int>{5, 8, 9}));
    EXPECT_FALSE(second->anim_hasKeys());
}

// A child whose parent is destroyed reads as parentless and tells nobody.
TEST(ComplexAnimator, ChildOutlivingItsParentTellsNobody)
{
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    {
        const auto outer = SelfRef::sCreate<ShiftedGroup>("outer");
        const auto inner = SelfRef::sCreate<ShiftedGroup>("inner");
        inner->ca_addChild(a);
        outer->ca_addChild(inner);
    }
    EXPECT_EQ(a->getParent(), nullptr);
    a->addKey(1, 5);
    a->keyAt(5)->afterKeyChanged();
    EXPECT_EQ(a->frames(), QList<int>{5});
}

TEST(ComplexAnimator, IdenticalRangesIntersectChildren)
{
    ShiftedGroup group("group");
    EXPECT_EQ(group.prp_getIdenticalRelRange(3), iValueRange::EMINMAX);
    const auto a = SelfRef::sCreate<ValAnimator>("a");
    const auto b = SelfRef::sCreate<ValAnimator>("b");
    a->addKey(1, 0);
    a->addKey(2, 10);
    b->addKey(1, 4);
    b->addKey(1, 8);
    b->addKey(2, 20);
    group.ca_addChild(a);
    group.ca_addChild(b);
    EXPECT_EQ(group.prp_getIdenticalRelRange(12), (iValueRange{12, 12}));
    EXPECT_EQ(group.prp_getIdenticalRelRange(30), (iValueRange{20, iValueRange::EMAX}));
    EXPECT_EQ(group.prp_nextNonUnaryIdenticalRelRange(12), (iValueRange{20, iValueRange::EMAX}));
}

TEST(ComplexAnimator, FindByPath)
{
    const auto root = SelfRef::sCreate<ShiftedGroup>("root");
    const auto transform = SelfRef::sCreate<ShiftedGroup>("transform");
    const auto x = SelfRef::sCreate<ValAnimator>("x");
    const auto y = SelfRef::sCreate<ValAnimator>("y");
    const auto hidden = SelfRef::sCreate<ValAnimator>("hidden");
    const auto opacity = SelfRef::sCreate<ValAnimator>("opacity");
    transform->ca_addChild(x);
    transform->ca_addChild(y);
    transform->ca_addChild(hidden);
    hidden->SWT_setVisible(false);
    root->ca_addChild(transform);
    root->ca_addChild(opacity);
    EXPECT_EQ(root->ca_findPropertyWithPath(0, {"transform", "y"}, nullptr), y.get());
    // a hidden row still binds; it is only not offered
    EXPECT_EQ(root->ca_findPropertyWithPath(0, {"transform", "hidden"}, nullptr), hidden.get());
    // from inside the transform, siblings of the ancestors are found too
    EXPECT_EQ(x->getParent()->ca_findPropertyWithPathRec(0, {"opacity"}, nullptr), opacity.get());
    QStringList completions;
    transform->ca_findPropertyWithPathRec(0, {"q"}, &completions);
    EXPECT_EQ(completions, (QStringList{"x", "y", "transform", "opacity"}));
}

// Counts the frame steps that reach it.
class CountingAnimator : public ValAnimator
{
public:
    using ValAnimator::ValAnimator;
    void anim_setAbsFrame(int frame) override
    {
        steps++;
        ValAnimator::anim_setAbsFrame(frame);
    }
    int steps = 0;
};

TEST(ComplexAnimator, FrameStepsPassByWhatCannotChangeYetEveryFrameReadsRight)
{
    const auto root = SelfRef::sCreate<ShiftedGroup>("root");
    const auto inner = SelfRef::sCreate<ShiftedGroup>("inner", 3);
    const auto a = SelfRef::sCreate<CountingAnimator>("a");
    const auto b = SelfRef::sCreate<CountingAnimator>("b");
    root->ca_addChild(inner);
    inner->ca_addChild(a);
    inner->ca_addChild(b);
    a->steps = b->steps = 0;
    root->anim_setAbsFrame(5);
    EXPECT_EQ(a->steps + b->steps, 0);
    EXPECT_FALSE(root->anim_needsFrame());
    EXPECT_EQ(a->anim_getCurrentAbsFrame(), 5);
    EXPECT_EQ(a->anim_getCurrentRelFrame(), 2);

    // a key makes a and its ancestors take frame steps, the key at the frame shown
    const auto key = a->addKey(1, 2);
    EXPECT_EQ(a->anim_getKeyOnCurrentFrame(), key.get());
    EXPECT_TRUE(root->anim_needsFrame());
    root->anim_setAbsFrame(6);
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 0);
    EXPECT_EQ(a->anim_getKeyOnCurrentFrame(), nullptr);
    EXPECT_EQ(b->anim_getCurrentRelFrame(), 3);
    a->addKey(4, 9);
    EXPECT_EQ(inner->prp_getIdenticalRelRange(3), (iValueRange{3, 3}));

    // a child keyed elsewhere joins at the frame shown and is moved from then on
    const auto c = SelfRef::sCreate<CountingAnimator>("c");
    c->addKey(7, 0);
    c->addKey(8, 10);
    inner->ca_addChild(c);
    EXPECT_EQ(c->anim_getCurrentRelFrame(), 3);
    root->anim_setAbsFrame(13);
    EXPECT_EQ(c->anim_getKeyOnCurrentFrame(), c->anim_getKeyAtRelFrame(10));

    // without keys again a is passed by; once taken out it keeps the frame it had
    a->anim_removeKey(key);
    a->anim_removeKey(a->anim_getKeyAtRelFrame(9)->ref<Key>());
    const int steps = a->steps;
    root->anim_setAbsFrame(15);
    EXPECT_EQ(a->steps, steps);
    EXPECT_EQ(a->anim_getCurrentRelFrame(), 12);
    inner->ca_removeChild(a);
    root->anim_setAbsFrame(20);
    EXPECT_EQ(a->anim_getCurrentAbsFrame(), 15);
    EXPECT_EQ(b->anim_getCurrentAbsFrame(), 20);
}

} // namespace
