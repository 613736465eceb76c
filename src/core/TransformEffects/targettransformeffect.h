#ifndef TARGETTRANSFORMEFFECT_H
#define TARGETTRANSFORMEFFECT_H

#include "transformeffect.h"

class BoxTargetProperty;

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

public:
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;

    BoxTargetProperty* targetProperty() const { return mTarget.get(); }
    // the box whose list holds the effect, null while in none
    BoundingBox* owningBox() const;

private:
    void beforeTargetChange();
    void afterTargetChange(BoundingBox* oldTarget, BoundingBox* newTarget);
    void connectTarget();

    const qsptr<BoxTargetProperty> mTarget;
    QPointF mPivotBeforeTargetChange;
    ConnContext mTargetConns;
};

#endif // TARGETTRANSFORMEFFECT_H
