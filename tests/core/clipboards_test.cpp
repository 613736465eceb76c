/*
 * Checks the three clipboards by copying from live objects, pasting and reading the targets back.
 * Keys are serialized per animator and pasted relative to a frame, a single box passes its state
 * to another box, and a set of boxes is pasted into a container as new copies. The helpers give
 * each key or rectangle a number that survives the copy, so the tests can tell which source a
 * pasted object came from.
 */
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "ReadWrite/kwritestream.h"
#include "boxclipboard.h"
#include "boxesclipboard.h"
#include "canvas.h"
#include "keysclipboard.h"

#include "core/Boxes/testbox.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// The record the keys view copies: the animator's selected keys.
QByteArray selectedKeysOf(QrealAnimator* animator)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the stream before the buffer's data is read.
        kWriteStream dst(&buffer);
        animator->anim_writeSelectedKeys(dst);
    }
    return buffer.data();
}

// Each key's value equals its frame, so a pasted key still tells which frame it was copied from.
// All the keys are selected, because only selected keys are written to the record.
qsptr<QrealAnimator> animatorWithKeys(const QString& name, const QList<int>& frames)
{
    const auto animator = SelfRef::sCreate<QrealAnimator>(name);
    for (const int frame : frames) {
        const auto key = StdSelfRef::sCreate<QrealKey>(frame, frame, animator.get());
        animator->anim_appendKey(key);
        animator->anim_addKeyToSelected(key.get());
    }
    return animator;
}

QList<int> keyFrames(const QrealAnimator& animator)
{
    QList<int> frames;
    // Looks only at frames -100 to 99 and lists them in ascending order; a key outside that range
    // would go unnoticed.
    for (int frame = -100; frame < 100; frame++) {
        if (animator.anim_getKeyAtRelFrame(frame))
            frames << frame;
    }
    return frames;
}

TEST(KeysClipboard, EarliestKeyLandsOnTheFrameAcrossAnimators)
{
    const auto a = animatorWithKeys("a", {10, 14});
    const auto b = animatorWithKeys("b", {12});
    KeysClipboard clipboard;
    clipboard.addTargetAnimator(a.get(), selectedKeysOf(a.get()));
    clipboard.addTargetAnimator(b.get(), selectedKeysOf(b.get()));
    // a key already where a pasted one lands
    a->anim_appendKey(StdSelfRef::sCreate<QrealKey>(7, 60, a.get()));

    QList<Key*> pasted;
    // The earliest copied key over both animators is at 10, so everything shifts by 50: 10 and 14
    // land on 60 and 64, and 12 in the other animator lands on 62, keeping its distance.
    clipboard.paste(60, true, [&pasted](Key* key) { pasted << key; });
    EXPECT_EQ(keyFrames(*a), (QList<int>{10, 14, 60, 64}));
    EXPECT_EQ(keyFrames(*b), (QList<int>{12, 62}));
    // The key already at 60 is replaced, not doubled, so the count is four and not five.
    EXPECT_EQ(a->anim_getKeyCount(), 4);
    EXPECT_EQ(pasted.count(), 3);
    // the pasted values came along
    EXPECT_EQ(a->anim_getKeyAtRelFrame<QrealKey>(64)->getValue(), 14);

    // the clipboard pastes again
    clipboard.paste(80, false, nullptr);
    EXPECT_EQ(keyFrames(*a), (QList<int>{10, 14, 60, 64, 80, 84}));
}

TEST(KeysClipboard, KeysOfDeletedAnimatorsPasteNothing)
{
    auto a = animatorWithKeys("a", {10});
    const auto b = animatorWithKeys("b", {});
    KeysClipboard clipboard;
    clipboard.addTargetAnimator(a.get(), selectedKeysOf(a.get()));
    clipboard.addTargetAnimator(b.get(), selectedKeysOf(b.get()));
    // Destroys the animator while its record is still in the clipboard. The paste must skip that
    // target, and the second record holds no keys, so the callback is never reached.
    a.reset();
    int called = 0;
    clipboard.paste(30, true, [&called](Key*) { called++; });
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(b->anim_hasKeys());
}

TEST(BoxClipboard, PastesOnlyIntoABoxOfTheSameClass)
{
    const auto source = SelfRef::sCreate<TestBox>("source");
    // Being hidden is the state that shows whether a paste took effect, since the targets start
    // out visible.
    source->hide();
    const BoxClipboard clipboard(source.get());
    EXPECT_EQ(clipboard.getType(), ClipboardType::box);

    const auto other = SelfRef::sCreate<OtherTestBox>();
    EXPECT_FALSE(clipboard.paste(other.get()));
    EXPECT_TRUE(other->isVisible());
    const auto target = SelfRef::sCreate<TestBox>("target");
    EXPECT_TRUE(clipboard.paste(target.get()));
    EXPECT_FALSE(target->isVisible());
}

// Pasted boxes are renamed, so each rectangle is told by its corner's x.
QList<qreal> cornersOf(const QList<BoundingBox*>& boxes)
{
    // The cast is unchecked, so the list may hold nothing but RectangleBox objects.
    QList<qreal> corners;
    for (const auto box : boxes)
        corners << static_cast<RectangleBox*>(box)->getTopLeftAnimator()->getBaseValue().x();
    return corners;
}

TEST(BoxesClipboard, PastesOnTopInTheCopiedOrderAndSelectsOnlyTheCopies)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    // A newly added box goes to the front of the list, so adding from 5 down to 0 leaves the box
    // with x = i at index i.
    for (int i = 5; i >= 0; i--) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->getTopLeftAnimator()->setBaseValue(QPointF(i, 0));
        scene->addContained(box);
    }
    const auto& boxes = scene->getContainedBoxes();
    // Selected out of order on purpose: the copies must follow the stacking order 0, 2, 5 and not
    // the order of selection.
    for (const int i : {5, 0, 2})
        scene->addBoxToSelection(boxes.at(i));
    const BoxesClipboard clipboard(scene->getSelectedBoxes());
    EXPECT_EQ(clipboard.getType(), ClipboardType::boxes);

    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene->addContained(group);
    scene->clearBoxesSelection();
    clipboard.pasteTo(group.get());
    EXPECT_EQ(cornersOf(group->getContainedBoxes()), (QList<qreal>{0, 2, 5}));
    EXPECT_EQ(scene->getSelectedBoxes(), group->getContainedBoxes());

    // pasting again puts a second set above the first and selects only it
    scene->clearBoxesSelection();
    clipboard.pasteTo(group.get());
    const auto& pasted = group->getContainedBoxes();
    EXPECT_EQ(cornersOf(pasted), (QList<qreal>{0, 2, 5, 0, 2, 5}));
    // Index 0 is the top, so the newest copies are the first three entries.
    EXPECT_EQ(scene->getSelectedBoxes(), pasted.mid(0, 3));
}

} // namespace
