#ifndef TARGETTRANSFORMEFFECT_H
#define TARGETTRANSFORMEFFECT_H

#include "transformeffect.h"

class BasicTransformAnimator;
class BoxTargetProperty;

// Whether the target's transform at a frame reads the box's: the box itself, one of its
// descendants, or a box whose transform effects follow such a box.
bool transformDependsOn(BoundingBox* target, const BoundingBox* box);

// A transform effect that follows another box, its "target". The box holding
// the effect re-renders whenever the target's transform changes, and a user's
// change of target keeps the box's pivot where it was in the scene.
class TargetTransformEffect : public TransformEffect
{
    Q_OBJECT
protected:
    TargetTransformEffect(const QString& name, TransformEffectType type);

    // turns and scales the box after a user's change of target; old first
    virtual void setRotScaleAfterTargetChange(BoundingBox* oldTarget, BoundingBox* newTarget);
    // what the user may choose beyond a box whose transform depends on the owner's
    virtual bool acceptsTargetKind(BoundingBox* target) const;
    // the part of the target whose changes change the effect's result
    virtual const Property* followedPart(BoundingBox* target) const;
    // called before the effect connects to a new target's changes
    virtual void beforeFollowing(BoundingBox* target);

    // the target when the effect acts on the box: switched on, a box and a target
    BoundingBox* activeTarget(BoundingBox* box) const;
    // the target's relative frame at the effect's relative frame
    qreal targetRelFrame(BoundingBox* target, qreal relFrame) const;
    // the target can move at any frame
    bool anim_dependsOnFrame() const override { return true; }

public:
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;

    BoxTargetProperty* targetProperty() const { return mTarget.get(); }
    // the box whose list holds the effect, null while in none
    BoundingBox* owningBox() const;

private:
    void beforeTargetChange();
    void afterTargetChange(BoundingBox* oldTarget, BoundingBox* newTarget);
    void connectTarget();
    // runs a step of following the target, unless one is running already
    template <class Step> void followTarget(const Step& step);

    const qsptr<BoxTargetProperty> mTarget;
    QPointF mPivotBeforeTargetChange;
    ConnContext mTargetConns;
    // set while the box follows a change of its target, to cut a loop of followers
    bool mFollowing = false;
    mutable bool mRangeAsked = false;
};

#endif // TARGETTRANSFORMEFFECT_H
