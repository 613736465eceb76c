/*
 * Checks the rotation a TrackEffect adds to turn a box towards a target, from the bare angle
 * function up to the box's total transform. The fixture puts the effect on one box and makes a
 * second box its target. One test feeds the effect fixed transform values, the other keys the
 * target's position and compares whole matrices.
 */
#include "effectscene.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "TransformEffects/trackeffect.h"

namespace {

TEST(TrackAngle, MeasuresFromTheXAxisTowardsScreenDown)
{
    struct Case
    {
        QPointF to;
        double angle;
    };
    const QPointF from(3, 4);
    const Case cases[] = {
        {from, 0},
        {from + QPointF(10, 0), 0},
        {from + QPointF(0, 10), 90},
        {from + QPointF(0, -10), -90},
        {from + QPointF(-10, 0), 180},
        {from + QPointF(5, 5), 45},
        {from + QPointF(-5, -5), -135},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(calculateTrackAngle(from, c.to), c.angle, 1e-9) << c.to.x() << " " << c.to.y();
}

class TrackFixture : public EffectScene
{
protected:
    TrackFixture() { effect->targetProperty()->setTarget(target.get()); }

    // the rotation the effect adds at frame 0 to the box's own values
    qreal addedRotation()
    {
        // In order these are pivot, position, rotation, scale and two zeros, the same values the
        // box is created with. applyEffect changes them in place, so a rotation of 97 coming out
        // means 90 was added.
        qreal v[9] = {1, 1, 5, 5, 7, 2, 2, 0, 0};
        QMatrix post;
        effect->applyEffect(0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], post,
                            box.get());
        return v[4] - 7;
    }

    // Members are built in this order, and the effect needs the box to exist. The constructor body
    // then sets the target.
    qsptr<TestBox> box = addBox("box", {QPointF(5, 5), 7, QPointF(2, 2), QPointF(1, 1)});
    qsptr<TestBox> target = addBox("target");
    qsptr<TrackEffect> effect = addEffect<TrackEffect>(box.get());
};

TEST_F(TrackFixture, TurnsTowardsTheTargetsPivotWeightedByInfluence)
{
    EXPECT_EQ(effect->ca_getChildAt(0)->prp_getName(), "influence");
    EXPECT_EQ(effect->ca_getChildAt(1), effect->targetProperty());
    struct Case
    {
        QPointF targetPivot; // in the scene
        qreal influence;
        qreal added;
    };
    // the box's pivot is at (6, 6) in the scene
    const Case cases[] = {
        {{6, 6}, 1, 0},      {{6, 16}, 1, 90},   {{6, -4}, 1, -90}, {{-4, 6}, 1, 180},
        {{-4, 6}, -1, -180}, {{6, 16}, 0.5, 45}, {{16, 16}, 0, 0},
    };
    const auto influence = effect->ca_getChildAt<QrealAnimator>(0);
    for (const auto& c : cases) {
        place(target.get(), {c.targetPivot});
        influence->setCurrentBaseValue(c.influence);
        EXPECT_NEAR(addedRotation(), c.added, 1e-9)
            << c.targetPivot.x() << " " << c.targetPivot.y() << " " << c.influence;
    }
    // inert when switched off or without a target
    effect->setVisible(false);
    EXPECT_EQ(addedRotation(), 0);
    effect->setVisible(true);
    effect->targetProperty()->setTarget(nullptr);
    EXPECT_EQ(addedRotation(), 0);
}

TEST_F(TrackFixture, FollowsTheTargetAcrossFrames)
{
    const auto x = target->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    const auto y = target->getBoxTransformAnimator()->getPosAnimator()->getYAnimator();
    y->setCurrentBaseValue(16);
    for (const int frame : {0, 10}) {
        scene->anim_setAbsFrame(frame);
        // The key is saved first so that the value set next belongs to this frame: x is 6 at frame
        // 0 and 16 at frame 10.
        x->anim_saveCurrentValueAsKey();
        x->setCurrentBaseValue(frame == 0 ? 6 : 16);
    }
    // at 10 the target is at (16, 16), 45 degrees below the box's pivot
    scene->anim_setAbsFrame(0);
    // The scene stands at frame 0, where the target is straight below the pivot and the angle
    // would be 90, so only a target read at frame 10 gives 45.
    const QMatrix atTen = box->getTotalTransformAtFrame(10);
    QMatrix expected;
    expected.translate(6, 6).rotate(7 + 45).scale(2, 2).translate(-1, -1);
    EXPECT_TRUE(sameMatrix(atTen, expected));
    scene->anim_setAbsFrame(10);
    EXPECT_TRUE(sameMatrix(box->getTotalTransform(), expected));
}

} // namespace
