/*
 * Compares the path follow with a reference computed by QPainterPath, over several outlines, both
 * ways of measuring, and a range of completions and influences. The fixture keeps the box inside a
 * turned, unevenly scaled group and the target outside it, so the outline has to be mapped between
 * the two spaces before it is measured. The later tests cover targets that have no path, and the
 * sharing and renewal of measurements when outlines are edited or keyed over frames.
 */
#include "effectscene.h"

#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/circle.h"
#include "TransformEffects/followpatheffect.h"
#include "skia/skqtconversions.h"
#include "support/points.h"

#include <QLineF>

namespace {

// the follow as QPainterPath measures it on the whole mapped outline
void qtFollow(const kPath& outline, const QMatrix& matrix, bool lengthBased, bool rotate,
              qreal influence, qreal complete, qreal& rot, QPointF& point)
{
    // The outline is mapped before it is measured: an uneven scale changes the proportions between
    // its parts, so a percentage taken on the unmapped path would fall elsewhere.
    const QPainterPath path = toQPainterPath(outline.transformed(toSkMatrix(matrix)));
    // Within a curve, a percentage is not proportional to the length travelled. The length based
    // follow therefore converts a share of the length into a percentage first; on straight lines
    // both ways agree.
    const qreal t = lengthBased ? path.percentAtLength(path.length() * complete) : complete;
    point = path.pointAtPercent(t);
    rot = 0;
    if (!rotate)
        return;
    // Near the end there is no point further on to aim at, so the direction is taken from a point
    // just before. The line still runs forwards, which keeps the angle from flipping by 180
    // degrees at completion 1.
    const bool pastEnd = t + 0.0001 > 1;
    const QPointF next = path.pointAtPercent(pastEnd ? 0.9999 : t + 0.0001);
    const QLineF direction = pastEnd ? QLineF(next, point) : QLineF(point, next);
    qreal angle = direction.angleTo(QLineF(0, 0, 100, 0));
    // Brings the angle to the shorter turn before it is weighted. A path heading up the screen
    // measures 270 and becomes -90, so an influence of 0.5 gives -45 rather than 135; one heading
    // down gives 90.
    if (angle > 180)
        angle -= 360;
    rot = angle * influence;
}

class FollowPathFixture : public EffectScene
{
protected:
    // The body runs after the members below are built, in their order: the group before the box
    // inside it, and the box before its effect.
    FollowPathFixture() { effect->targetProperty()->setTarget(target.get()); }

    // The arguments are not in the order of the effect's children: rotate is child 1, length based
    // child 2, complete child 3 and influence child 4.
    void set(bool lengthBased, bool rotate, qreal influence, qreal complete)
    {
        effect->ca_getChildAt<BoolProperty>(1)->setValue(rotate);
        effect->ca_getChildAt<BoolProperty>(2)->setValue(lengthBased);
        effect->ca_getChildAt<QrealAnimator>(3)->setCurrentBaseValue(complete);
        effect->ca_getChildAt<QrealAnimator>(4)->setCurrentBaseValue(influence);
    }

    // what the effect adds to a position of (2, 3) and a rotation of 10
    void added(qreal& rot, QPointF& point)
    {
        // Starting from values other than zero and subtracting them afterwards shows that the
        // effect adds to position and rotation instead of replacing them.
        qreal v[9] = {0, 0, 2, 3, 10, 1, 1, 0, 0};
        QMatrix post;
        effect->applyEffect(0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], post,
                            box.get());
        rot = v[4] - 10;
        point = QPointF(v[2] - 2, v[3] - 3);
    }

    qsptr<ContainerBox> group = addGroup("group", {QPointF(10, 20), 15, QPointF(1.5, 0.8)});
    qsptr<TestBox> box = addBox("box", {}, group.get());
    qsptr<OutlineBox> target =
        addOutline("target", kPath(), {QPointF(-20, 5), -30, QPointF(2, 1), QPointF(3, 4)});
    qsptr<FollowPathEffect> effect = addEffect<FollowPathEffect>(box.get());
};

TEST_F(FollowPathFixture, FollowsAsQPainterPathMeasures)
{
    kPath closed = curvedOutline();
    closed.close();
    const struct
    {
        const char* what;
        kPath outline;
    } outlines[] = {
        {"straight", kPath().moveTo(0, 0).lineTo(50, 0).lineTo(50, 40).lineTo(-10, 70)},
        {"curved", curvedOutline()},
        {"closed", closed},
        {"empty", kPath()},
    };
    // Takes the target's outline to the scene and from there into the group, the space in which
    // the box's position is expressed.
    const QMatrix matrix = target->getTotalTransform() * group->getTotalTransform().inverted();
    for (const auto& o : outlines) {
        target->setOutline(o.outline);
        for (const bool lengthBased : {false, true}) {
            for (const qreal complete : {0., 0.3, 0.77, 1.}) {
                for (const qreal influence : {0., 0.5, -1.}) {
                    set(lengthBased, true, influence, complete);
                    qreal rot;
                    QPointF point;
                    added(rot, point);
                    qreal qtRot;
                    QPointF qtPoint;
                    qtFollow(o.outline, matrix, lengthBased, true, influence, complete, qtRot,
                             qtPoint);
                    const auto where = ::testing::Message()
                                       << o.what << " length based " << lengthBased << " complete "
                                       << complete << " influence " << influence;
                    kelotest::expectNear(point, qtPoint, 0.001, where.GetString());
                    EXPECT_NEAR(rot, qtRot, 0.01) << where;
                }
            }
        }
        // with rotate off the rotation is left alone
        set(false, false, 1, 0.5);
        qreal rot;
        QPointF point;
        added(rot, point);
        // Exact, since 10 stays 10 when nothing is added.
        EXPECT_EQ(rot, 0) << o.what;
    }
}

TEST_F(FollowPathFixture, OnlyPathBoxesAreFollowed)
{
    // Moved to (5, 5) so that following it by its position would show in the result below.
    const auto plain = addBox("plain", {QPointF(5, 5)});
    const auto circle = SelfRef::sCreate<Circle>();
    scene->addContained(circle);
    EXPECT_FALSE(effect->targetProperty()->acceptsTarget(plain.get()));
    EXPECT_TRUE(effect->targetProperty()->acceptsTarget(circle.get()));

    // as a file can restore it
    effect->targetProperty()->setTarget(plain.get());
    set(false, true, 1, 0.5);
    qreal rot;
    QPointF point;
    added(rot, point);
    // setTarget takes the box even though acceptsTarget refuses it, so the effect itself has to
    // cope with a target that has no path: it adds nothing.
    EXPECT_EQ(rot, 0);
    EXPECT_EQ(point, QPointF());
}

TEST_F(FollowPathFixture, FollowsEditsMeasuringOncePerFrameForAllFollowers)
{
    // With both at identity the expected numbers can be read off the outline: half of a line of
    // 100 is 50, a quarter is 25.
    place(group.get(), {});
    place(target.get(), {});
    target->setOutline(kPath().moveTo(0, 0).lineTo(100, 0));
    set(false, false, 1, 0.5);
    const auto other = addBox("other");
    const auto otherEffect = addEffect<FollowPathEffect>(other.get());
    otherEffect->ca_getChildAt<QrealAnimator>(3)->setCurrentBaseValue(0.25);
    otherEffect->targetProperty()->setTarget(target.get());
    EXPECT_EQ(box->getTotalTransform().dx(), 50);
    EXPECT_EQ(other->getTotalTransform().dx(), 25);

    // The frame is changed before the counter is cleared, so requests caused by the change itself
    // are not counted.
    scene->anim_setAbsFrame(3);
    target->fAsked = 0;
    for (const int frame : {5, 6}) {
        box->getTotalTransformAtFrame(frame);
        other->getTotalTransformAtFrame(frame);
    }
    // Two followers at two frames make four transforms but only two requests for the outline: the
    // second follower reuses what the first one measured at that frame.
    EXPECT_EQ(target->fAsked, 2);

    target->setOutline(kPath().moveTo(0, 0).lineTo(0, 100));
    // The edit makes the measurement stale and it is taken once more, for the current frame; the
    // two reads below are then served without asking again.
    EXPECT_EQ(target->fAsked, 3);
    EXPECT_EQ(QPointF(box->getTotalTransform().dx(), box->getTotalTransform().dy()),
              QPointF(0, 50));
    EXPECT_EQ(QPointF(other->getTotalTransform().dx(), other->getTotalTransform().dy()),
              QPointF(0, 25));

    // a shape box's own edits, and its outline keyed over frames
    const auto circle = SelfRef::sCreate<Circle>();
    scene->addContained(circle);
    circle->setRadius(10);
    effect->targetProperty()->setTarget(circle.get());
    const auto halfway = [&]() {
        qreal rot;
        QPointF point;
        // The circle is untransformed, as is the group, so no mapping is needed to compare its
        // path with the box's position.
        qtFollow(circle->getRelativePath(circle->anim_getCurrentRelFrame()), QMatrix(), false,
                 false, 1, 0.5, rot, point);
        return point;
    };
    const auto boxAt = [&]() {
        return QPointF(box->getTotalTransform().dx(), box->getTotalTransform().dy());
    };
    EXPECT_NEAR(QLineF(boxAt(), halfway()).length(), 0, 1e-9);
    circle->setRadius(30);
    EXPECT_NEAR(QLineF(boxAt(), halfway()).length(), 0, 1e-9);
    // Halfway round, the point lies one vertical radius below the centre, so y equals the radius.
    EXPECT_NEAR(boxAt().y(), 30, 1e-3);

    const auto radius = circle->getVerticalRadiusAnimator()->getYAnimator();
    // Keys the radius at 30 on frame 3. The second key is made on frame 13 and then changed to 50,
    // so the outline differs between the two frames and the box has to follow by frame.
    radius->anim_saveCurrentValueAsKey();
    scene->anim_setAbsFrame(13);
    radius->anim_saveCurrentValueAsKey();
    radius->setCurrentBaseValue(50);
    scene->anim_setAbsFrame(3);
    EXPECT_NEAR(boxAt().y(), 30, 1e-3);
    scene->anim_setAbsFrame(13);
    EXPECT_NEAR(boxAt().y(), 50, 1e-3);
}

} // namespace
