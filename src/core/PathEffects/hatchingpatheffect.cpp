/*
 * Holds the animated angle and distance that hatching effects share, and reads both at a frame
 * when a derived effect asks createCaller for its caller.
 */
#include "hatchingpatheffect.h"

#include "Animators/qrealanimator.h"

HatchingPathEffect::HatchingPathEffect(const QString& name, const PathEffectType type)
    : PathEffect(name, type), mAngle(SelfRef::sCreate<QrealAnimator>(0, -9999, 9999, 1, "angle")),
      mDistance(SelfRef::sCreate<QrealAnimator>(10, 1, 9999, 1, "distance"))
{
    ca_addChild(mAngle);
    ca_addChild(mDistance);
}

bool HatchingPathEffect::skipZeroInfluence(const qreal) const
{
    // Leaving the effect out at zero influence would make the unhatched shape reappear.
    return false;
}

double HatchingPathEffect::angle(const qreal relFrame) const
{
    return mAngle->getEffectiveValue(relFrame);
}

double HatchingPathEffect::distance(const qreal relFrame) const
{
    return mDistance->getEffectiveValue(relFrame);
}
