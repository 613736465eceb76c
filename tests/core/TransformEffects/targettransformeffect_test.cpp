/*
 * Tests what effects with a target box have in common: how a change of target is compensated in
 * the box's own values and undone, how changes of the target reach the box, and what happens when
 * either box goes away. FollowX is a minimal effect that keeps the expected numbers simple; the
 * later fixtures use the real effects. The last tests deal with loops, where a box's transform
 * would depend on itself: a user's choice that closes one is refused, one read from a file is
 * dropped with a message, and one set directly is reported once while the computation still ends.
 */
#include "core/Animators/streamtable.h"
#include "effectscene.h"
#include "support/kelotest.h"

#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "TransformEffects/followobjecteffect.h"
#include "TransformEffects/parenteffect.h"
#include "TransformEffects/targettransformeffect.h"
#include "TransformEffects/trackeffect.h"
#include "kmimedata.h"

#include <QPointer>

namespace {

// carries the box along by its target's horizontal position
class FollowX : public TargetTransformEffect
{
public:
    // The base class wants a type, so an existing one is passed; this effect is added directly and
    // not created by type.
    FollowX() : TargetTransformEffect("follow x", TransformEffectType::parent) {}

    void applyEffect(qreal, qreal&, qreal&, qreal& posX, qreal&, qreal&, qreal&, qreal&, qreal&,
                     qreal&, QMatrix&, BoundingBox* box) override
    {
        // Without an active target the position stays as it came in. The target's x is read at the
        // current frame, whatever relative frame is asked for.
        if (const auto target = activeTarget(box))
            posX += target->getBoxTransformAnimator()->getPosAnimator()->getEffectiveValue().x();
    }
};

QrealAnimator* xOf(BoundingBox* box)
{
    return box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
}

qsptr<TargetTransformEffect> createTargetEffect(const TransformEffectType type)
{
    // The cast gives null for a type that follows no target, so callers must pass one that does.
    return createTransformEffectForType(type).objectCast<TargetTransformEffect>();
}

class TargetEffect : public EffectScene
{
protected:
    qsptr<TestBox> box = addBox("box");
    qsptr<TestBox> target = addBox("target");
    qsptr<FollowX> effect = addEffect<FollowX>(box.get());
};

TEST_F(TargetEffect, UserTargetChangeKeepsThePivotInPlaceAsOneStep)
{
    xOf(target.get())->setCurrentBaseValue(30);
    // Closes the set holding the target's move, so that the undo below takes back the change of
    // target alone.
    scene->newUndoRedoSet();
    const QPointF pivotBefore = box->getPivotAbsPos();
    effect->targetProperty()->setTargetAction(target.get());
    EXPECT_EQ(box->getPivotAbsPos(), pivotBefore);
    // The target at 30 pushes the box by 30, so the box's own x drops to -30 and the pivot stays
    // where it was.
    EXPECT_DOUBLE_EQ(xOf(box.get())->getEffectiveValue(), -30);
    // True means the change left something to undo. One undo then has to restore both the target
    // and the box's x.
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_EQ(effect->targetProperty()->getTarget(), nullptr);
    EXPECT_DOUBLE_EQ(xOf(box.get())->getEffectiveValue(), 0);
    EXPECT_EQ(box->getPivotAbsPos(), pivotBefore);
}

TEST_F(TargetEffect, TargetChangesReachTheBoxsTransform)
{
    effect->targetProperty()->setTarget(target.get());
    int changes = 0;
    // Connected after the target is set, so that only the target's own move is counted.
    QObject::connect(box->getTransformAnimator(), &Property::prp_absFrameRangeChanged,
                     [&changes]() { changes++; });
    xOf(target.get())->setCurrentBaseValue(12);
    EXPECT_GT(changes, 0);
    EXPECT_DOUBLE_EQ(box->getTotalTransform().dx(), 12);

    // a target gone leaves the effect inert
    scene->removeAllContained();
    // The history still holds the removed boxes, so it has to go before the fixture's reference
    // for the target to be destroyed.
    forgetHistory();
    target.reset();
    // The property does not keep its target alive; once the last owner lets go it reads as null.
    EXPECT_EQ(effect->targetProperty()->getTarget(), nullptr);
}

TEST_F(TargetEffect, IdenticalRangeFollowsTheTarget)
{
    // With no target to read, the effect is the same at every frame.
    EXPECT_EQ(effect->prp_getIdenticalRelRange(25), iValueRange::EMINMAX);
    const auto x = xOf(target.get());
    // Leaves keys with the values 10 and 20 on frames 10 and 20, so the target moves between them
    // and rests outside.
    for (const int frame : {10, 20}) {
        scene->anim_setAbsFrame(frame);
        x->anim_saveCurrentValueAsKey();
        x->setCurrentBaseValue(frame);
    }
    effect->targetProperty()->setTarget(target.get());
    // Frame 25 lies past the last key, so the range runs from 20 without end; frame 5 lies before
    // the first, so it ends at 10.
    EXPECT_EQ(effect->prp_getIdenticalRelRange(25), iValueRange({20, iValueRange::EMAX}));
    EXPECT_EQ(effect->prp_getIdenticalRelRange(5), iValueRange({iValueRange::EMIN, 10}));
}

TEST_F(TargetEffect, MovedEffectFollowsForItsNewBoxOnly)
{
    // Hides the fixture's effect of the same name, which stays on the box without a target and so
    // adds nothing.
    const auto effect = addEffect<FollowObjectEffect>(box.get());
    effect->targetProperty()->setTarget(target.get());
    const auto other = addBox("other");
    const auto copyHolder = addBox("copy holder");
    // Adding the effect to another box's collection takes it away from the first box, which must
    // then stop reacting to the target.
    other->getTransformEffectCollection()->addChild(effect);
    // a copy dropped with Ctrl keeps the target and follows it for its own box
    kMimeData dragged({effect.get()});
    copyHolder->getTransformEffectCollection()->dropInto(0, &dragged, true);
    ASSERT_TRUE(copyHolder->hasTransformEffects());

    QMap<BoundingBox*, int> changes;
    // Counted per box, so that a leftover connection to the old box shows even though its
    // transform would come out right.
    for (const auto b : {box.get(), other.get(), copyHolder.get()}) {
        QObject::connect(b->getTransformAnimator(), &Property::prp_absFrameRangeChanged,
                         [&changes, b]() { changes[b]++; });
    }
    xOf(target.get())->setCurrentBaseValue(12);
    EXPECT_EQ(changes.value(box.get()), 0);
    EXPECT_GT(changes.value(other.get()), 0);
    EXPECT_GT(changes.value(copyHolder.get()), 0);
    EXPECT_DOUBLE_EQ(box->getTotalTransform().dx(), 0);
    EXPECT_DOUBLE_EQ(other->getTotalTransform().dx(), 12);
    EXPECT_DOUBLE_EQ(copyHolder->getTotalTransform().dx(), 12);
}

TEST_F(TargetEffect, RemovedEffectOutlivingItsBoxIsHarmless)
{
    effect->targetProperty()->setTarget(target.get());
    const QPointer<TestBox> gone(box.get());
    // Taken out and put back, so that ties to the box made twice are also covered when the box is
    // destroyed.
    box->getTransformEffectCollection()->removeChild(effect);
    box->getTransformEffectCollection()->addChild(effect);
    // the box leaves for good while the effect lives on, as in the undo history
    scene->removeAllContained();
    forgetHistory();
    box.reset();
    // Asserts that the box really is destroyed; if something still held it, the rest of the test
    // would prove nothing.
    ASSERT_FALSE(gone);
    EXPECT_EQ(effect->owningBox(), nullptr);

    // The target returns to the scene and changes value and frame, which sends notices to the
    // effect that no longer has a box to pass them on to.
    scene->addContained(target);
    xOf(target.get())->setCurrentBaseValue(5);
    scene->anim_setAbsFrame(3);
    qreal v[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    QMatrix post;
    // A null box stands for the missing owner; the target is set and has moved, yet the position
    // stays 0.
    effect->applyEffect(0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], post, nullptr);
    EXPECT_EQ(v[2], 0);
    // A user's change of target normally adjusts the box's own values, and here there is no box to
    // adjust.
    effect->targetProperty()->setTargetAction(nullptr);
    EXPECT_EQ(effect->targetProperty()->getTarget(), nullptr);
}

// the box, in a turned group, with two targets turned and scaled uniformly
class TargetChange : public EffectScene
{
protected:
    // Even scales matter here: rotations combined with uneven scales can produce shear, which
    // position, rotation and scale alone could not compensate exactly.
    qsptr<ContainerBox> group = addGroup("group", {QPointF(20, 10), 30});
    qsptr<TestBox> box =
        addBox("box", {QPointF(5, 5), 10, QPointF(1.5, 1.5), QPointF(2, 3)}, group.get());
    qsptr<OutlineBox> first =
        addOutline("first", curvedOutline(), {QPointF(40, 50), 20, QPointF(2, 2), QPointF(1, 1)});
    qsptr<OutlineBox> second =
        addOutline("second", curvedOutline(), {QPointF(-30, 10), -45, QPointF(0.5, 0.5)});
};

TEST_F(TargetChange, UserChangeKeepsTheTotalTransformAndUndoesAsOneStep)
{
    const TransformEffectType kinds[] = {
        TransformEffectType::track, TransformEffectType::followPath,
        TransformEffectType::followObject, TransformEffectType::followObjectRelative,
        TransformEffectType::parent};
    for (const auto kind : kinds) {
        const auto effect = createTargetEffect(kind);
        // Rotation is turned on and the point moved along the curve, so that this kind has a
        // rotation to compensate as well as a position.
        if (kind == TransformEffectType::followPath) {
            effect->ca_getChildAt<BoolProperty>(1)->setValue(true);
            effect->ca_getChildAt<QrealAnimator>(3)->setCurrentBaseValue(0.3);
        }
        const std::string name = effect->prp_getName().toStdString();
        box->getTransformEffectCollection()->addChild(effect);
        // Closes the set with the added effect, so that three undos take back three changes of
        // target and leave the effect on the box.
        scene->newUndoRedoSet();
        const Placement own = placementOf(box.get());
        const QMatrix total = box->getTotalTransform();
        // Goes from no target to the first, from the first to the second, and back to none, so
        // setting, swapping and clearing are each compensated.
        for (BoundingBox* const next :
             {static_cast<BoundingBox*>(first.get()), static_cast<BoundingBox*>(second.get()),
              static_cast<BoundingBox*>(nullptr)}) {
            effect->targetProperty()->setTargetAction(next);
            EXPECT_TRUE(sameMatrix(box->getTotalTransform(), total)) << name;
            // Ends the set after each change, which makes each one an undo step of its own.
            EXPECT_TRUE(scene->newUndoRedoSet());
        }
        for (int i = 0; i < 3; i++)
            scene->undo();
        EXPECT_EQ(effect->targetProperty()->getTarget(), nullptr);
        // The box's own values are compared as well as the total, since different values could add
        // up to the same matrix while a target is set.
        const Placement undone = placementOf(box.get());
        EXPECT_EQ(undone.pos, own.pos) << name;
        EXPECT_DOUBLE_EQ(undone.rot, own.rot) << name;
        EXPECT_EQ(undone.scale, own.scale) << name;
        EXPECT_TRUE(sameMatrix(box->getTotalTransform(), total)) << name;
        // The next kind starts from a box without effects, and closing the set keeps this removal
        // out of its first undo step.
        box->getTransformEffectCollection()->removeChild(effect);
        scene->newUndoRedoSet();
    }
}

TEST_F(TargetChange, ZeroWeightedScaleIsNotDividedBy)
{
    const auto effect = addEffect<FollowObjectEffect>(box.get());
    // A horizontal scale of 0 cannot be balanced by any scale of the box, since that would mean
    // dividing by it.
    place(second.get(), {QPointF(-30, 10), -45, QPointF(0, 0.5)});
    effect->targetProperty()->setTargetAction(first.get());
    // Taken with the first target already set, so the differences below come from the swap alone.
    const Placement before = placementOf(box.get());
    effect->targetProperty()->setTargetAction(second.get());
    const Placement after = placementOf(box.get());
    // x keeps the old factor 2 in, y swaps 2 for 0.5, the rotation 20 for -45
    EXPECT_DOUBLE_EQ(after.scale.x(), before.scale.x() * 2);
    // The old factor 2 divided by the new 0.5 gives 4; likewise the rotation changes by 20 - (-45)
    // = 65.
    EXPECT_DOUBLE_EQ(after.scale.y(), before.scale.y() * 4);
    EXPECT_DOUBLE_EQ(after.rot, before.rot + 65);
}

// a tree where "owner" carries the effect, and boxes whose transforms do or do not read its
class Dependencies : public EffectScene
{
protected:
    // Set with setTarget, which does not ask whether a loop would form. Follower and carrier read
    // the owner, and chained reads the follower, so it depends on the owner at one remove.
    Dependencies()
    {
        addEffect<FollowObjectEffect>(follower.get())->targetProperty()->setTarget(owner.get());
        addEffect<ParentEffect>(carrier.get())->targetProperty()->setTarget(owner.get());
        addEffect<TrackEffect>(chained.get())->targetProperty()->setTarget(follower.get());
    }

    qsptr<ContainerBox> holder = addGroup("holder");
    qsptr<ContainerBox> owner = addGroup("owner", {}, holder.get());
    qsptr<ContainerBox> child = addGroup("child", {}, owner.get());
    qsptr<TestBox> grandchild = addBox("grandchild", {}, child.get());
    qsptr<TestBox> follower = addBox("follower");
    qsptr<ContainerBox> carrier = addGroup("carrier");
    qsptr<TestBox> carried = addBox("carried", {}, carrier.get());
    qsptr<TestBox> chained = addBox("chained");
    qsptr<TestBox> sibling = addBox("sibling", {}, holder.get());
    // Left without a target; the test tries the other boxes on it in turn.
    qsptr<TrackEffect> effect = addEffect<TrackEffect>(owner.get());
};

TEST_F(Dependencies, UserChoiceRefusesATargetWhoseTransformReadsTheBoxs)
{
    struct Case
    {
        BoundingBox* target;
        bool accepted;
    };
    // Children inherit the owner's transform, and carried inherits it through the carrier's
    // effect, so following any of them would close a loop. The holder is accepted although the
    // owner lies inside it: its transform does not read the owner's, and neither does the
    // sibling's.
    const Case cases[] = {
        {owner.get(), false},    {child.get(), false},   {grandchild.get(), false},
        {follower.get(), false}, {carried.get(), false}, {chained.get(), false},
        {holder.get(), true},    {sibling.get(), true},
    };
    for (const auto& c : cases) {
        const auto name = c.target->prp_getName().toStdString();
        kMimeData dragged({c.target});
        // The drop and the direct choice are both tried, as they have to give the same answer.
        EXPECT_EQ(effect->targetProperty()->SWT_dropSupport(&dragged), c.accepted) << name;
        effect->targetProperty()->setTargetAction(c.target);
        EXPECT_EQ(effect->targetProperty()->getTarget() == c.target, c.accepted) << name;
        // Cleared so that each case starts without a target, which a refused choice must leave as
        // it is.
        effect->targetProperty()->setTarget(nullptr);
    }
}

// Loops as a file or a later move can make them: each request for a transform ends, and
// the user hears of them once.
class Loops : public EffectScene
{
protected:
    // computes and changes what the loops touch, then lets the report through
    QStringList messagesAfterUse(BoundingBox* moved)
    {
        // Messages from an earlier use are dropped, so the list returned belongs to this use
        // alone.
        kelotest::clearShownMessages();
        for (const auto box : scene->getContainedBoxes())
            box->getTotalTransformAtFrame(7);
        // Moves the box by 3 from where it is, so that a real change travels round the loop, and
        // then steps a frame to make the scene update as well.
        xOf(moved)->setCurrentBaseValue(xOf(moved)->getEffectiveValue() + 3);
        scene->anim_setAbsFrame(scene->anim_getCurrentAbsFrame() + 1);
        // The wait ends early once a message appears. Where none is expected it runs its full
        // time, which is what gives a wrong report the chance to show up.
        kelotest::waitUntil([]() { return !kelotest::shownMessages().isEmpty(); }, 200);
        QStringList texts;
        for (const auto& message : kelotest::shownMessages())
            texts << message.text;
        return texts;
    }
};

TEST_F(Loops, EndAndAreReportedOnce)
{
    const auto a = addBox("a", {QPointF(1, 2), 10});
    const auto b = addBox("b", {QPointF(3, 4), 20});
    const auto group = addGroup("group", {QPointF(5, 5)});
    const auto inner = addBox("inner", {QPointF(1, 1)}, group.get());

    // an effect following an unrelated box is no loop
    addEffect<FollowObjectEffect>(a.get())->targetProperty()->setTarget(b.get());
    EXPECT_EQ(messagesAfterUse(b.get()), QStringList());

    struct Case
    {
        const char* what;
        std::function<void()> makeLoop;
        BoundingBox* moved;
        QStringList oneOf;
    };
    // The loops pile up from case to case, since no effect is removed. Each case must report just
    // the loop it adds, and the last one, which adds none, must stay silent although all the
    // earlier loops are used again. For the mutual loop either box may be named.
    const Case cases[] = {
        {"mutual",
         [&]() { addEffect<TrackEffect>(b.get())->targetProperty()->setTarget(a.get()); },
         a.get(),
         {"'a'", "'b'"}},
        {"itself",
         [&]() {
             addEffect<FollowObjectEffect>(inner.get())->targetProperty()->setTarget(inner.get());
         },
         inner.get(),
         {"'inner'"}},
        {"its child",
         [&]() { addEffect<ParentEffect>(group.get())->targetProperty()->setTarget(inner.get()); },
         group.get(),
         {"'group'"}},
        {"the same loops again", []() {}, a.get(), {}},
    };
    for (const auto& c : cases) {
        c.makeLoop();
        const QStringList texts = messagesAfterUse(c.moved);
        // Asserted because the first text is read below and has to exist.
        ASSERT_EQ(texts.count(), c.oneOf.isEmpty() ? 0 : 1) << c.what;
        // Starts true where no message is expected, as there is no name to look for.
        bool named = c.oneOf.isEmpty();
        for (const auto& name : c.oneOf)
            named |= texts.first().contains(name);
        EXPECT_TRUE(named) << c.what << " " << texts.first().toStdString();
    }
}

// A target a file names that would close a loop is left out and named, as the window refuses
// it: the loop never forms.
TEST_F(Loops, FromAFileTheTargetClosingOneIsLeftOut)
{
    const auto a = addBox("a", {QPointF(1, 2), 10});
    const auto b = addBox("b", {QPointF(3, 4), 20});
    const auto follow = addEffect<FollowObjectEffect>(a.get());
    follow->targetProperty()->setTarget(b.get());
    const auto parent = addEffect<ParentEffect>(b.get());
    parent->targetProperty()->setTarget(a.get());
    // Both boxes go into the same data, so that each effect's target can be found again among the
    // boxes read.
    const auto data = tabled::write([&](kWriteStream& dst) {
        a->writeBoundingBox(dst);
        b->writeBoundingBox(dst);
    });
    BoundingBox::sClearWriteBoxes();
    // the written loop is the file's alone
    follow->targetProperty()->setTarget(nullptr);
    parent->targetProperty()->setTarget(nullptr);
    scene->removeAllContained();
    scene->newUndoRedoSet();
    // what the written loop reported goes before the read
    kelotest::waitUntil([]() { return !kelotest::shownMessages().isEmpty(); }, 200);

    // The boxes get names of their own, yet the message below speaks of "a" and "b", so the names
    // have come from the data by then.
    const auto readA = addBox("read a");
    const auto readB = addBox("read b");
    kelotest::clearShownMessages();
    tabled::read(data, [&](kReadStream& src) {
        // The effect in the first box names the second, which is read after it, so its target can
        // be settled only once both are there.
        readA->readBoundingBox(src);
        readB->readBoundingBox(src);
    });
    const auto readEffect =
        readA->getTransformEffectCollection()->ca_getChildAt<FollowObjectEffect>(0);
    // The target of the first box is kept, because nothing depends on it yet; the second one would
    // close the loop and is left empty.
    ASSERT_EQ(readEffect->targetProperty()->getTarget(), readB.get());
    const auto readParent = readB->getTransformEffectCollection()->ca_getChildAt<ParentEffect>(0);
    EXPECT_EQ(readParent->targetProperty()->getTarget(), nullptr);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains(
        "the target \"a\" of parent in \"b\": Invalid target"))
        << kelotest::shownMessages().first().text.toStdString();
    // Using the boxes afterwards brings no loop report, which shows that the dropped target really
    // broke the circle.
    EXPECT_EQ(messagesAfterUse(readB.get()), QStringList());
}

} // namespace
