#include "core/Animators/testanimators.h"
#include "testbox.h"

#include "Animators/qrealanimator.h"
#include "Timeline/durationrectangle.h"

#include <gtest/gtest.h>

namespace {

class BoxFixture : public ::testing::Test
{
protected:
    BoxFixture()
    {
        box->ca_addChild(value);
        scene->ca_addChild(box);
        scene->newUndoRedoSet();
    }
    QList<int> keyFrames() const { return complexKeyFrames(value.get()); }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>();
    qsptr<ValAnimator> value = SelfRef::sCreate<ValAnimator>("value");
};

TEST_F(BoxFixture, NewRangeSurroundsTheCurrentFrame)
{
    scene->anim_setAbsFrame(20);
    box->createDurationRectangle();
    EXPECT_EQ(box->getDurationRectangle()->getMinRelFrame(), 15);
    EXPECT_EQ(box->getDurationRectangle()->getMaxRelFrame(), 24);
    EXPECT_EQ(box->prp_relInfluenceRange(), iValueRange({15, 24}));
}

TEST_F(BoxFixture, RangesWithAShiftKeepKeysInPlace)
{
    value->addKey(1, 10);
    const auto shifted = SelfRef::sCreate<DurationRectangle>(*box);
    shifted->setValues({7, 0, 100});
    box->setDurationRectangle(shifted, false);
    EXPECT_EQ(keyFrames(), QList<int>({3}));
    EXPECT_EQ(box->prp_getRelFrameShift(), 7);
    EXPECT_EQ(value->anim_getKeys().atId(0)->getAbsFrame(), 10);
    EXPECT_TRUE(scene->newUndoRedoSet());

    // the same range, or any range once locked, changes nothing
    box->setDurationRectangle(shifted, false);
    EXPECT_FALSE(scene->newUndoRedoSet());

    scene->undo();
    EXPECT_FALSE(box->hasDurationRectangle());
    EXPECT_EQ(keyFrames(), QList<int>({10}));
    scene->redo();
    box->setDurationRectangle(nullptr, true);
    EXPECT_EQ(keyFrames(), QList<int>({10}));
    scene->newUndoRedoSet();
    box->setDurationRectangle(shifted, false);
    EXPECT_FALSE(box->hasDurationRectangle());
    EXPECT_TRUE(box->durationRectangleLocked());
}

TEST_F(BoxFixture, FrameInRange)
{
    box->createDurationRectangle();
    box->getDurationRectangle()->setValues({0, 10, 20});
    struct Case
    {
        double frame;
        bool inside;
    };
    const Case cases[] = {{9.5, false}, {20.2, false}, {19.6, true}, {10, true}, {20, true}};
    for (const auto& c : cases)
        EXPECT_EQ(box->isFrameFInDurationRect(c.frame), c.inside) << c.frame;
    EXPECT_TRUE(box->isFrameInDurationRect(20));
    EXPECT_FALSE(box->isFrameInDurationRect(21));
    EXPECT_EQ(box->prp_getIdenticalRelRange(25), iValueRange({21, iValueRange::EMAX}));
    EXPECT_EQ(box->prp_getIdenticalRelRange(3), iValueRange({iValueRange::EMIN, 9}));
}

TEST_F(BoxFixture, SelectionThroughTheRange)
{
    const auto second = SelfRef::sCreate<TestBox>("second");
    scene->ca_addChild(second);
    box->createDurationRectangle();
    second->createDurationRectangle();
    auto& range = *box->getDurationRectangle();
    auto& secondRange = *second->getDurationRectangle();
    range.selectionChangeTriggered(false);
    EXPECT_TRUE(range.isSelected());
    secondRange.selectionChangeTriggered(true);
    EXPECT_TRUE(range.isSelected());
    EXPECT_TRUE(secondRange.isSelected());
    secondRange.selectionChangeTriggered(false);
    EXPECT_FALSE(range.isSelected());
    EXPECT_EQ(scene->getSelectedBoxes(), QList<BoundingBox*>({second.get()}));
    secondRange.selectionChangeTriggered(true);
    EXPECT_FALSE(secondRange.isSelected());

    ValAnimator loose("loose");
    DurationRectangle notOfABox(loose);
    notOfABox.selectionChangeTriggered(false);
    EXPECT_FALSE(notOfABox.isSelected());
}

} // namespace
