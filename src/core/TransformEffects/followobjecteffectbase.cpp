/*
 * Adds a target's pivot, rotation and scale to the values of the box that follows it. applyFollow
 * picks the matrix that places the pivot, and applyEffectWithTransform reads the target at its own
 * relative frame, weights each part by its influence at the effect's frame and changes the
 * caller's values in place. When the target is exchanged, setRotScaleAfterTargetChange turns and
 * scales the box by the difference between the two targets' contributions. Both paths use
 * weightedScale, so the scale made up for follows the same formula as the scale applied.
 */
#include "followobjecteffectbase.h"

#include "Animators/basictransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/boundingbox.h"
#include "simplemath.h"

static qsptr<QPointFAnimator> sInfluence(const QString& name)
{
    return SelfRef::sCreate<QPointFAnimator>(QPointF(1, 1), QPointF(-10, -10), QPointF(10, 10),
                                             QPointF(0.01, 0.01), name);
}

FollowObjectEffectBase::FollowObjectEffectBase(const QString& name, const TransformEffectType type)
    : TargetTransformEffect(name, type), mPosInfluence(sInfluence("pos influence")),
      mScaleInfluence(sInfluence("scale influence")),
      mRotInfluence(SelfRef::sCreate<QrealAnimator>(1, -10, 10, 0.01, "rot influence"))
{
    ca_addChild(mPosInfluence);
    ca_addChild(mScaleInfluence);
    ca_addChild(mRotInfluence);
}

QPointF FollowObjectEffectBase::weightedScale(const QPointF& targetScale,
                                              const QPointF& influence) const
{
    // Only the distance from 1 is weighted, so influence 0 gives the neutral factor 1: scale 3 at
    // influence 0.5 gives (3 - 1) * 0.5 + 1 = 2.
    return QPointF((targetScale.x() - 1) * influence.x() + 1,
                   (targetScale.y() - 1) * influence.y() + 1);
}

void FollowObjectEffectBase::applyEffectWithTransform(const qreal relFrame, qreal&, qreal&,
                                                      qreal& posX, qreal& posY, qreal& rot,
                                                      qreal& scaleX, qreal& scaleY, qreal&, qreal&,
                                                      BoundingBox* const box, const QMatrix& matrix)
{
    const auto target = activeTarget(box);
    if (!target)
        return;
    const qreal targetFrame = targetRelFrame(target, relFrame);
    const auto targetAnim = target->getTransformAnimator();
    const qreal targetRot = targetAnim->getRotAnimator()->getEffectiveValue(targetFrame);
    const QPointF targetScale = targetAnim->getScaleAnimator()->getEffectiveValue(targetFrame);
    const QPointF pivot = matrix.map(target->getPivotRelPos(targetFrame));

    const QPointF posInfluence = mPosInfluence->getEffectiveValue(relFrame);
    const QPointF scale = weightedScale(targetScale, mScaleInfluence->getEffectiveValue(relFrame));
    // Position and rotation are added while scale multiplies, so what the caller's values already
    // hold is kept.
    posX += pivot.x() * posInfluence.x();
    posY += pivot.y() * posInfluence.y();
    scaleX *= scale.x();
    scaleY *= scale.y();
    rot += targetRot * mRotInfluence->getEffectiveValue(relFrame);
}

void FollowObjectEffectBase::applyFollow(const qreal relFrame, qreal& pivotX, qreal& pivotY,
                                         qreal& posX, qreal& posY, qreal& rot, qreal& scaleX,
                                         qreal& scaleY, qreal& shearX, qreal& shearY,
                                         BoundingBox* const box, const PivotSpace space)
{
    const auto target = activeTarget(box);
    if (!target)
        return;
    QMatrix matrix = target->getTotalTransformAtFrame(targetRelFrame(target, relFrame));
    // QMatrix products apply the left factor first: the target's coordinates go to the scene, then
    // back through the box's inherited transform into its parent's space.
    if (space == PivotSpace::boxParent)
        matrix *= box->getInheritedTransformAtFrame(relFrame).inverted();
    applyEffectWithTransform(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX,
                             shearY, box, matrix);
}

void FollowObjectEffectBase::setRotScaleAfterTargetChange(BoundingBox* const oldTarget,
                                                          BoundingBox* const newTarget)
{
    const auto box = owningBox();
    if (!box)
        return;
    const QPointF scaleInfluence = mScaleInfluence->getEffectiveValue();
    const qreal rotInfluence = mRotInfluence->getEffectiveValue();
    qreal rotChange = 0;
    QPointF scaleChange(1, 1);
    // A missing target counts as rotation 0 and scale 1, so setting a first target or clearing the
    // last one needs no separate case.
    if (oldTarget) {
        const auto anim = oldTarget->getTransformAnimator();
        rotChange = anim->getRotAnimator()->getEffectiveValue() * rotInfluence;
        scaleChange = weightedScale(anim->getScaleAnimator()->getEffectiveValue(), scaleInfluence);
    }
    if (newTarget) {
        const auto anim = newTarget->getTransformAnimator();
        // With influence 1, going from a target turned by 30 to one turned by 10 leaves 20 for the
        // box to make up.
        rotChange -= anim->getRotAnimator()->getEffectiveValue() * rotInfluence;
        // An old factor of 2 and a new one of 4 give 2 / 4 = 0.5, which keeps the product of box
        // and effect scale unchanged.
        const QPointF added =
            weightedScale(anim->getScaleAnimator()->getEffectiveValue(), scaleInfluence);
        // a factor of zero cannot be taken back; that axis stays as it is
        if (!isZero4Dec(added.x()))
            scaleChange.rx() /= added.x();
        if (!isZero4Dec(added.y()))
            scaleChange.ry() /= added.y();
    }
    box->startRotTransform();
    box->rotateBy(rotChange);
    box->startScaleTransform();
    box->scale(scaleChange.x(), scaleChange.y());
}
