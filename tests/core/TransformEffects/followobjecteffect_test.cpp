/*
 * Tests the effects that follow another box, both by calling applyEffect directly on loose values
 * and by reading the transform of a box that carries the effect. The direct calls show which of
 * the ten values an effect changes and by how much; the total transforms show where the box ends
 * up. The plain follow, the relative follow and the parent effect differ in the coordinate space
 * they take the target in, so several tests put a transformed group between the box and the scene.
 */
#include "effectscene.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "TransformEffects/followobjecteffect.h"
#include "TransformEffects/followobjectrelativeeffect.h"
#include "TransformEffects/parenteffect.h"

namespace {

// the ten values handed to an effect, and what it makes of them
struct Values
{
    // The order lets a short list set the leading fields: {0, 0, 0, 0} clears pivot and position
    // and keeps rotation 5 and scale (2, 3).
    qreal pivotX = 1, pivotY = 2, posX = 3, posY = 4, rot = 5, scaleX = 2, scaleY = 3, shearX = 0.1,
          shearY = 0.2;
    QMatrix post = QMatrix();

    void applied(TransformEffect* effect, BoundingBox* box, qreal relFrame = 0)
    {
        // The values go in by reference and are changed in place, so a second call on the same
        // object starts from the results of the first.
        effect->applyEffect(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX,
                            shearY, post, box);
    }
};

// Rotation and scale turn about the pivot and leave it in place, so the pivot lands at position
// plus pivot: (30 + 2, 40 + 1).
class FollowFixture : public EffectScene
{
protected:
    // the target's pivot is at (32, 41) in the scene
    qsptr<TestBox> target = addBox("target", {QPointF(30, 40), 20, QPointF(2, 3), QPointF(2, 1)});
};

TEST_F(FollowFixture, InfluencesWeighTheTargetsPivotRotationAndScale)
{
    const auto box = addBox("box");
    const auto effect = addEffect<FollowObjectEffect>(box.get());
    effect->targetProperty()->setTarget(target.get());
    const QStringList names = {"target", "pos influence", "scale influence", "rot influence"};
    // The order is checked first because the animators below are fetched by index.
    for (int i = 0; i < names.count(); i++)
        EXPECT_EQ(effect->ca_getChildAt(i)->prp_getName(), names.at(i));
    const auto pos = effect->ca_getChildAt<QPointFAnimator>(1);
    const auto scale = effect->ca_getChildAt<QPointFAnimator>(2);
    const auto rot = effect->ca_getChildAt<QrealAnimator>(3);
    struct Case
    {
        const char* what;
        QPointF pos, scale;
        qreal rot;
        QPointF expectedPos, expectedScale;
        qreal expectedRot;
    };
    // Position and rotation are added by weight: 3 + 32 = 35, 5 + 20 = 25, and with a weight of
    // -1, 5 - 20 = -15. Scale is multiplied by a factor that runs from 1 at weight 0 to the
    // target's scale at weight 1. At one half the target's (2, 3) gives the factors 1.5 and 2, so
    // (2, 3) becomes (3, 6).
    const Case cases[] = {
        {"defaults", {1, 1}, {1, 1}, 1, {35, 45}, {4, 9}, 25},
        {"none", {0, 0}, {0, 0}, 0, {3, 4}, {2, 3}, 5},
        {"half scale", {1, 1}, {0.5, 0.5}, 1, {35, 45}, {3, 6}, 25},
        {"x only", {1, 0}, {1, 1}, 1, {35, 4}, {4, 9}, 25},
        {"turned back", {1, 1}, {1, 1}, -1, {35, 45}, {4, 9}, -15},
    };
    for (const auto& c : cases) {
        pos->setBaseValue(c.pos);
        scale->setBaseValue(c.scale);
        rot->setCurrentBaseValue(c.rot);
        // Fresh values for each case, since the effect writes its result over them.
        Values v;
        v.applied(effect.get(), box.get());
        EXPECT_EQ(QPointF(v.posX, v.posY), c.expectedPos) << c.what;
        EXPECT_EQ(QPointF(v.scaleX, v.scaleY), c.expectedScale) << c.what;
        EXPECT_DOUBLE_EQ(v.rot, c.expectedRot) << c.what;
        // pivot, shear and the post-transform are not the effect's
        EXPECT_EQ(QPointF(v.pivotX, v.pivotY), QPointF(1, 2)) << c.what;
        EXPECT_EQ(QPointF(v.shearX, v.shearY), QPointF(0.1, 0.2)) << c.what;
        EXPECT_TRUE(v.post.isIdentity()) << c.what;
    }
}

TEST_F(FollowFixture, PlainAndRelativeFollowDifferByTheParentsTransform)
{
    struct Case
    {
        const char* what;
        Placement group;
        QPointF followPos;   // where the plain follow puts a box at (0, 0)
        QPointF relativePos; // where the relative one does
    };
    // The plain follow takes the target's scene position back through the parent: (32 - 100) / 2 =
    // -34 and (41 - 1) / 2 = 20. The relative one uses (32, 41) as it is, so the two agree only
    // while the parent changes nothing.
    const Case cases[] = {
        {"untransformed parent", {}, {32, 41}, {32, 41}},
        {"moved and scaled parent", {QPointF(100, 1), 0, QPointF(2, 2)}, {-34, 20}, {32, 41}},
    };
    for (const auto& c : cases) {
        const auto group = addGroup(c.what, c.group);
        const auto box = addBox("box", {}, group.get());
        const auto follow = addEffect<FollowObjectEffect>(box.get());
        // Kept out of the box's collection and applied by hand, so that the box's position on
        // screen below comes from the plain follow alone.
        const auto relative = SelfRef::sCreate<FollowObjectRelativeEffect>();
        for (const auto effect : {static_cast<TargetTransformEffect*>(follow.get()),
                                  static_cast<TargetTransformEffect*>(relative.get())})
            effect->targetProperty()->setTarget(target.get());
        Values byFollow = {0, 0, 0, 0};
        byFollow.applied(follow.get(), box.get());
        Values byRelative = {0, 0, 0, 0};
        byRelative.applied(relative.get(), box.get());
        EXPECT_EQ(QPointF(byFollow.posX, byFollow.posY), c.followPos) << c.what;
        EXPECT_EQ(QPointF(byRelative.posX, byRelative.posY), c.relativePos) << c.what;
        // the plain follow puts the box's pivot on the target's, on screen
        EXPECT_TRUE(
            sameMatrix(QMatrix().translate(box->getPivotAbsPos().x(), box->getPivotAbsPos().y()),
                       QMatrix().translate(32, 41)))
            << c.what;
    }
}

TEST_F(FollowFixture, OwnGroupAsTargetAddsItsPivotOrItsTransformAgain)
{
    // The group's pivot lies at (14, 26) in the scene, and the way back through the group's own
    // transform leads to (4, 6). Following one's own group therefore adds just its pivot.
    const auto group = addGroup("group", {QPointF(10, 20), 30, QPointF(1, 1), QPointF(4, 6)});
    const auto box = addBox("box", {}, group.get());
    const auto follow = addEffect<FollowObjectEffect>(box.get());
    follow->targetProperty()->setTarget(group.get());
    Values v = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    v.applied(follow.get(), box.get());
    EXPECT_NEAR(v.posX, 4, 1e-9);
    EXPECT_NEAR(v.posY, 6, 1e-9);

    // Switched off so that the total transform below shows the parent effect alone.
    follow->setVisible(false);
    const auto parent = addEffect<ParentEffect>(box.get());
    parent->targetProperty()->setTarget(group.get());
    EXPECT_TRUE(
        sameMatrix(box->getTotalTransform(), group->getTransformAnimator()->getRelativeTransform() *
                                                 group->getTotalTransform()));
}

TEST_F(FollowFixture, ParentEffectPutsTheTargetsOwnTransformAfterTheBoxs)
{
    // The outer group is turned and moved so that using the hanger's total transform instead of
    // its own relative one would give a different matrix.
    const auto outer = addGroup("outer", {QPointF(7, 7), 45});
    const auto hanger =
        addBox("hanger", {QPointF(5, 6), 10, QPointF(2, 2), QPointF(1, 1)}, outer.get());
    const auto box = addBox("box", {QPointF(1, 1)});
    const auto effect = addEffect<ParentEffect>(box.get());
    // The same values serve both calls; the first leaves them untouched, so the second still
    // starts from the defaults.
    Values v;
    v.post.translate(50, 50);
    v.applied(effect.get(), box.get());
    EXPECT_EQ(v.post, QMatrix().translate(50, 50)); // no target: inert

    effect->targetProperty()->setTarget(hanger.get());
    v.applied(effect.get(), box.get());
    // an earlier effect's post-transform is replaced, the values are left alone
    EXPECT_TRUE(sameMatrix(v.post, hanger->getTransformAnimator()->getRelativeTransform()));
    EXPECT_EQ(QPointF(v.posX, v.posY), QPointF(3, 4));
    EXPECT_EQ(v.rot, 5);
    EXPECT_TRUE(sameMatrix(box->getTotalTransform(),
                           QMatrix().translate(1, 1) *
                               hanger->getTransformAnimator()->getRelativeTransform()));

    // With the target back at identity the box must return to its own position, which also shows
    // that a change of the target reaches a transform already computed.
    place(hanger.get(), {});
    EXPECT_TRUE(sameMatrix(box->getTotalTransform(), QMatrix().translate(1, 1)));
}

} // namespace
