#include "targettransformeffect.h"

#include "Animators/basictransformanimator.h"
#include "Animators/boxtargetproperty.h"
#include "Boxes/boundingbox.h"

TargetTransformEffect::TargetTransformEffect(const QString& name, const TransformEffectType type)
    : TransformEffect(name, type), mTarget(SelfRef::sCreate<BoxTargetProperty>("target"))
{
    ca_addChild(mTarget);
    connect(mTarget.get(), &BoxTargetProperty::setActionStarted, this,
            &TargetTransformEffect::beforeTargetChange);
    connect(mTarget.get(), &BoxTargetProperty::targetSet, this,
            &TargetTransformEffect::connectTarget);
    connect(mTarget.get(), &BoxTargetProperty::setActionFinished, this,
            &TargetTransformEffect::afterTargetChange);
    // a target read before the effect was put in a box connects once it is in one
    connect(this, &Property::prp_ancestorChanged, this, &TargetTransformEffect::connectTarget);
    connect(this, &Property::prp_parentChanged, this, &TargetTransformEffect::connectTarget);
}

void TargetTransformEffect::setRotScaleAfterTargetChange(BoundingBox*, BoundingBox*) {}

BoundingBox* TargetTransformEffect::owningBox() const
{
    for (auto parent = getParent(); parent; parent = parent->getParent()) {
        if (const auto box = parent->toBoundingBox())
            return box;
    }
    return nullptr;
}

void TargetTransformEffect::beforeTargetChange()
{
    if (const auto box = owningBox())
        mPivotBeforeTargetChange = box->getPivotAbsPos();
}

void TargetTransformEffect::afterTargetChange(BoundingBox* const oldTarget,
                                              BoundingBox* const newTarget)
{
    const auto box = owningBox();
    if (!box)
        return;
    box->startPosTransform();
    box->moveByAbs(mPivotBeforeTargetChange - box->getPivotAbsPos());
    setRotScaleAfterTargetChange(oldTarget, newTarget);
    box->finishTransform();
}

// emits the frame change on the animator and, for a frame change, on each ancestor
static void sReportFrameChange(BasicTransformAnimator* const anim, const UpdateReason reason)
{
    emit anim->prp_currentFrameChanged(reason);
    if (reason != UpdateReason::frameChange)
        return;
    for (auto parent = anim->getParent(); parent; parent = parent->getParent())
        emit parent->prp_currentFrameChanged(reason);
}

void TargetTransformEffect::connectTarget()
{
    mTargetConns.clear();
    const auto target = mTarget->getTarget();
    const auto box = owningBox();
    if (!target || !box)
        return;
    const auto boxAnim = box->getTransformAnimator();
    const auto targetAnim = target->getTransformAnimator();
    // the box's transform is the context: the connections go with the box
    mTargetConns << connect(targetAnim, &Property::prp_absFrameRangeChanged, boxAnim,
                            [boxAnim](const iValueRange& range, bool clip) {
                                boxAnim->prp_afterChangedAbsRange(range, clip);
                            });
    mTargetConns << connect(targetAnim, &BasicTransformAnimator::totalTransformChanged, boxAnim,
                            [boxAnim, targetAnim](UpdateReason reason) {
                                boxAnim->anim_setAbsFrame(targetAnim->anim_getCurrentAbsFrame());
                                sReportFrameChange(boxAnim, reason);
                            });
    mTargetConns << connect(
        boxAnim, &BasicTransformAnimator::inheritedTransformChanged, boxAnim,
        [boxAnim](UpdateReason reason) { sReportFrameChange(boxAnim, reason); });
}

iValueRange TargetTransformEffect::prp_getIdenticalRelRange(const int relFrame) const
{
    const auto own = TransformEffect::prp_getIdenticalRelRange(relFrame);
    const auto target = mTarget->getTarget();
    if (!target)
        return own;
    const auto targetAnim = target->getTransformAnimator();
    const int targetFrame = targetAnim->prp_absFrameToRelFrame(prp_relFrameToAbsFrame(relFrame));
    const auto targetRange = targetAnim->prp_getIdenticalRelRange(targetFrame);
    return own * prp_absRangeToRelRange(targetAnim->prp_relRangeToAbsRange(targetRange));
}
