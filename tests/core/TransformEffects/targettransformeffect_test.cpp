#include "core/Boxes/testbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "TransformEffects/targettransformeffect.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// carries the box along by its target's horizontal position
class FollowX : public TargetTransformEffect
{
public:
    FollowX() : TargetTransformEffect("follow x", TransformEffectType::parent) {}

    void applyEffect(qreal, qreal&, qreal&, qreal& posX, qreal&, qreal&, qreal&, qreal&, qreal&,
                     qreal&, QMatrix&, BoundingBox* box) override
    {
        const auto target = targetProperty()->getTarget();
        if (!isVisible() || !box || !target)
            return;
        posX += target->getBoxTransformAnimator()->getPosAnimator()->getEffectiveValue().x();
    }
};

QrealAnimator* xOf(BoundingBox* box)
{
    return box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
}

class TargetEffect : public ::testing::Test
{
protected:
    TargetEffect()
    {
        scene->ca_addChild(box);
        scene->ca_addChild(target);
        box->getTransformEffectCollection()->addChild(effect);
        scene->newUndoRedoSet();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>("box");
    qsptr<TestBox> target = SelfRef::sCreate<TestBox>("target");
    qsptr<FollowX> effect = SelfRef::sCreate<FollowX>();
};

TEST_F(TargetEffect, UserTargetChangeKeepsThePivotInPlaceAsOneStep)
{
    xOf(target.get())->setCurrentBaseValue(30);
    scene->newUndoRedoSet();
    const QPointF pivotBefore = box->getPivotAbsPos();
    effect->targetProperty()->setTargetAction(target.get());
    EXPECT_EQ(box->getPivotAbsPos(), pivotBefore);
    EXPECT_DOUBLE_EQ(xOf(box.get())->getEffectiveValue(), -30);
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
    QObject::connect(box->getTransformAnimator(), &Property::prp_absFrameRangeChanged,
                     [&changes]() { changes++; });
    xOf(target.get())->setCurrentBaseValue(12);
    EXPECT_GT(changes, 0);
    EXPECT_DOUBLE_EQ(box->getTotalTransform().dx(), 12);

    // a target gone leaves the effect inert
    scene->ca_removeChild(target);
    target.reset();
    EXPECT_EQ(effect->targetProperty()->getTarget(), nullptr);
}

TEST_F(TargetEffect, IdenticalRangeFollowsTheTarget)
{
    EXPECT_EQ(effect->prp_getIdenticalRelRange(25), iValueRange::EMINMAX);
    const auto x = xOf(target.get());
    for (const int frame : {10, 20}) {
        scene->anim_setAbsFrame(frame);
        x->anim_saveCurrentValueAsKey();
        x->setCurrentBaseValue(frame);
    }
    effect->targetProperty()->setTarget(target.get());
    EXPECT_EQ(effect->prp_getIdenticalRelRange(25), iValueRange({20, iValueRange::EMAX}));
    EXPECT_EQ(effect->prp_getIdenticalRelRange(5), iValueRange({iValueRange::EMIN, 10}));
}

} // namespace
