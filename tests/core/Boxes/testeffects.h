#ifndef TESTEFFECTS_H
#define TESTEFFECTS_H

#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffect.h"
#include "TransformEffects/transformeffect.h"

// Effect kinds for tests only: the build has no kinds of its own yet, so what
// they write cannot be read back as an effect.

class TestBlendEffect : public BlendEffect
{
public:
    explicit TestBlendEffect(BlendEffectType type = BlendEffectType::move)
        : BlendEffect("test blend", type)
    {
    }

    // the calls each of the four setups received
    void blendSetup(ChildRenderData&, int, qreal, QList<ChildRenderData>&) const override
    {
        fCalls[0]++;
    }
    void detachedBlendUISetup(qreal, int, QList<DelayedPlacementFunc>&) override { fCalls[1]++; }
    void detachedBlendSetup(const BoundingBox*, qreal, kCanvas*, kFilterQuality, int,
                            QList<DelayedDrawFunc>&) const override
    {
        fCalls[2]++;
    }
    void drawBlendSetup(qreal, kCanvas*) const override { fCalls[3]++; }

    mutable int fCalls[4] = {0, 0, 0, 0};
};

// turns the box by its "degrees" and records the rotation it was handed
class TestTransformEffect : public TransformEffect
{
public:
    explicit TestTransformEffect(qreal degrees = 0,
                                 TransformEffectType type = TransformEffectType::track)
        : TransformEffect("test transform", type),
          mDegrees(SelfRef::sCreate<QrealAnimator>(degrees, -360, 360, 1, "degrees"))
    {
        ca_addChild(mDegrees);
    }

    void applyEffect(qreal relFrame, qreal&, qreal&, qreal&, qreal&, qreal& rot, qreal&, qreal&,
                     qreal&, qreal&, QMatrix&, BoundingBox* box) override
    {
        if (!isVisible() || !box)
            return;
        fSeenRot = rot;
        rot += mDegrees->getEffectiveValue(relFrame);
    }

    qreal fSeenRot = 0;

private:
    const qsptr<QrealAnimator> mDegrees;
};

#endif // TESTEFFECTS_H
