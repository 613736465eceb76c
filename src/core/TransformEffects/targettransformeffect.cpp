/*
 * Ties a box to a target box: it vets the choice of target, passes the target's changes on to the
 * box and works out over which frames the result stays the same. Signals of the target property
 * drive it: one stores the box's pivot before a user's change, one rebuilds the connections for
 * the target now set, and one moves the box back to the stored pivot. The flags mFollowing and
 * mRangeAsked cut calls that come back round through boxes following each other.
 */
#include "targettransformeffect.h"

#include "Animators/basictransformanimator.h"
#include "Animators/boxtargetproperty.h"
#include "Boxes/boundingbox.h"
#include "transformeffectcollection.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>

static bool sDependsOn(BoundingBox* const target, const BoundingBox* const box,
                       QSet<const BoundingBox*>& visited)
{
    // The first visit already covers all that a box leads to, so meeting it again adds nothing.
    // Without this, targets following each other in a ring would recurse without end.
    if (visited.contains(target))
        return false;
    visited << target;
    // the target's transform reads those of its parents and of its effects' targets
    for (auto anim = target->getTransformAnimator(); anim;
         anim = anim->getParentTransformAnimator()) {
        const auto holder = anim->firstBoxAbove();
        if (!holder)
            continue;
        if (holder == box)
            return true;
        const auto effects = holder->getTransformEffectCollection();
        for (int i = 0; i < effects->ca_getNumberOfChildren(); i++) {
            // Effects of other kinds cast to null and are passed over. Switched off effects count
            // like the rest, as visibility is not asked here.
            const auto effect = qobject_cast<TargetTransformEffect*>(effects->ca_getChildAt(i));
            const auto followed = effect ? effect->targetProperty()->getTarget() : nullptr;
            if (followed && sDependsOn(followed, box, visited))
                return true;
        }
    }
    return false;
}

bool transformDependsOn(BoundingBox* const target, const BoundingBox* const box)
{
    if (!target || !box)
        return false;
    QSet<const BoundingBox*> visited;
    return sDependsOn(target, box, visited);
}

TargetTransformEffect::TargetTransformEffect(const QString& name, const TransformEffectType type)
    : TransformEffect(name, type), mTarget(SelfRef::sCreate<BoxTargetProperty>("target"))
{
    ca_addChild(mTarget);
    anim_updateNeedsFrame();
    // The validator is kept by the property, not by the effect, so it holds a guarded pointer and
    // refuses every box once the effect is gone.
    const QPointer<TargetTransformEffect> self(this);
    mTarget->setValidator([self](BoundingBox* const box) {
        return self && box && self->acceptsTargetKind(box) &&
               !transformDependsOn(box, self->owningBox());
    });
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

bool TargetTransformEffect::acceptsTargetKind(BoundingBox*) const
{
    return true;
}

const Property* TargetTransformEffect::followedPart(BoundingBox* const target) const
{
    return target->getTransformAnimator();
}

void TargetTransformEffect::beforeFollowing(BoundingBox*) {}

BoundingBox* TargetTransformEffect::activeTarget(BoundingBox* const box) const
{
    if (!isVisible() || !box)
        return nullptr;
    return mTarget->getTarget();
}

qreal TargetTransformEffect::targetRelFrame(BoundingBox* const target, const qreal relFrame) const
{
    // The two boxes may start at different absolute frames, so the conversion goes through the
    // absolute one. With the effect's frame 0 at absolute 10 and the target's at 4, relative frame
    // 5 is absolute 15 and the target's frame 11.
    return target->prp_absFrameToRelFrameF(prp_relFrameToAbsFrameF(relFrame));
}

BoundingBox* TargetTransformEffect::owningBox() const
{
    return firstBoxAbove();
}

// Has to run while the old target still acts, because afterTargetChange measures how far the box
// has shifted from this pivot.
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
    // Undoes the shift the new target caused: a pivot that went from (10, 5) to (30, 5) moves the
    // box by (-20, 0). The turn and scale come after it, within the same transform, which
    // finishTransform closes for both.
    box->moveByAbs(mPivotBeforeTargetChange - box->getPivotAbsPos());
    setRotScaleAfterTargetChange(oldTarget, newTarget);
    box->finishTransform();
}

// emits the frame change on the animator and, for a frame change, on each ancestor
static void sReportFrameChange(BasicTransformAnimator* const anim, const UpdateReason reason)
{
    if (reason == UpdateReason::frameChange)
        anim->prp_reportFrameChange(reason);
    else
        anim->prp_notifyCurrentFrameChanged(reason);
}

template <class Step> void TargetTransformEffect::followTarget(const Step& step)
{
    // the change came back round through boxes following each other
    if (mFollowing) {
        if (const auto box = owningBox())
            box->getTransformEffectCollection()->reportLoop();
        // Dropping the change here is what ends the round trip; the step already running still
        // completes.
        return;
    }
    const QScopedValueRollback<bool> following(mFollowing, true);
    step();
}

void TargetTransformEffect::connectTarget()
{
    // The old connections go before any early return, so a box whose target was cleared no longer
    // reacts to it.
    mTargetConns.clear();
    const auto target = mTarget->getTarget();
    const auto box = owningBox();
    if (!box)
        return;
    box->getTransformEffectCollection()->allowLoopReport();
    if (!target)
        return;
    beforeFollowing(target);
    const auto boxAnim = box->getTransformAnimator();
    const auto targetAnim = target->getTransformAnimator();
    // the box's transform is the context: the connections go with the box
    mTargetConns << connect(followedPart(target), &Property::prp_absFrameRangeChanged, boxAnim,
                            [this, boxAnim](const iValueRange& range, bool clip) {
                                followTarget(
                                    [&]() { boxAnim->prp_afterChangedAbsRange(range, clip); });
                            });
    const auto follow = [this, boxAnim, targetAnim](UpdateReason reason) {
        followTarget([&]() {
            // The box may still be on another frame when the target reports, so it is put on the
            // target's absolute frame before it reports its own change.
            boxAnim->anim_setAbsFrame(targetAnim->anim_getCurrentAbsFrame());
            sReportFrameChange(boxAnim, reason);
        });
    };
    mTargetConns << connect(targetAnim, &BasicTransformAnimator::totalTransformChanged, boxAnim,
                            follow);
    // beyond the transform, what changes from frame to frame reaches the box as well
    if (followedPart(target) != targetAnim) {
        // When the part is the transform animator itself, the connection above already delivers
        // its changes, and a second one could make the box follow the same change twice.
        mTargetConns << connect(followedPart(target), &Property::prp_currentFrameChanged, boxAnim,
                                [follow](UpdateReason reason) {
                                    if (reason == UpdateReason::frameChange)
                                        follow(reason);
                                });
    }
    // The result can also depend on where the box itself lies: TrackEffect reads the box's
    // inherited transform, so a move of the box's parents matters even while the target stands
    // still.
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
    // asked again through targets leading back: nothing is known beyond this frame
    if (mRangeAsked)
        return {relFrame, relFrame};
    const QScopedValueRollback<bool> asked(mRangeAsked, true);
    const auto followed = followedPart(target);
    const int targetFrame = followed->prp_absFrameToRelFrame(prp_relFrameToAbsFrame(relFrame));
    const auto targetRange = followed->prp_getIdenticalRelRange(targetFrame);
    // The target's range is brought into the effect's own frames and only the overlap is kept, as
    // a change on either side changes the result. An own range of 0 to 20 and a target range of 10
    // to 30 leave 10 to 20.
    return own * prp_absRangeToRelRange(followed->prp_relRangeToAbsRange(targetRange));
}
