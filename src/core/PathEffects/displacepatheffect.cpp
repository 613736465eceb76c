/*
 * Moves the points of a path by random offsets that follow from a seed. The settings object owns
 * the deviation and the segment group, adds them to the effect as properties and freezes them for
 * a frame; the effect adds its own seed and packs everything into a caller. The caller then runs
 * one of two forms of the displacement, chosen by the "length inc" switch.
 */
#include "displacepatheffect.h"

#include "Animators/boolpropertycontainer.h"
#include "Animators/qrealanimator.h"

#include <QRandomGenerator>

#include "Segments/pathdisplace.h"

DisplaceEffectCaller::DisplaceEffectCaller(double seed, float maxDev, float segLen,
                                           float smoothness, bool lengthInc)
    : mSeed(seed), mMaxDev(maxDev), mSegLen(segLen), mSmoothness(smoothness), mLengthInc(lengthInc)
{
}

void DisplaceEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    if (mLengthInc) {
        // Segment length and smoothness count in this form only; the other one works from seed and
        // deviation alone.
        gAtomicDisplaceFilterPath(mSeed, &path, src, mMaxDev, mSegLen, mSmoothness);
    } else {
        gAtomicDisplaceFilterPath(mSeed, &path, src, mMaxDev);
    }
}

DisplaceSettings::DisplaceSettings()
    : mMaxDev(SelfRef::sCreate<QrealAnimator>(20, 0, 1000, 1, "max deviation")),
      mLengthInc(SelfRef::sCreate<BoolPropertyContainer>("length inc")),
      mSegLen(SelfRef::sCreate<QrealAnimator>(20, 1, 1000, 1, "segment length")),
      mSmoothness(SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, "smoothness"))
{
    mSmoothness->graphFixMinMaxValues();
}

void DisplaceSettings::addTo(PathEffect* const effect) const
{
    effect->ca_addChild(mMaxDev);
    effect->ca_addChild(mLengthInc);
    mLengthInc->ca_addChild(mSegLen);
    mLengthInc->ca_addChild(mSmoothness);
    mLengthInc->setValue(false);
}

bool DisplaceSettings::skipZeroInfluence() const
{
    // With the switch on the effect has to run even at zero influence, because the segment length
    // is not weighted and still shapes the path.
    return !mLengthInc->getValue();
}

DisplaceSettings::Frozen DisplaceSettings::freeze(const qreal relFrame, const qreal influence) const
{
    // At influence 0.25 a deviation of 20 becomes 5, while a segment length of 20 stays 20.
    return {float(mMaxDev->getEffectiveValue(relFrame) * influence),
            float(mSegLen->getEffectiveValue(relFrame)),
            float(mSmoothness->getEffectiveValue(relFrame)), mLengthInc->getValue()};
}

// Each new effect draws its starting seed from 0 to 9998, so two effects added one after the other
// seldom displace alike.
DisplacePathEffect::DisplacePathEffect()
    : PathEffect("displace effect", PathEffectType::DISPLACE),
      mSeed(SelfRef::sCreate<QrealAnimator>(QRandomGenerator::global()->bounded(9999), 0, 9999, 1,
                                            "smooth seed"))
{
    ca_addChild(mSeed);
    mSettings.addTo(this);
}

stdsptr<PathEffectCaller> DisplacePathEffect::getEffectCaller(const qreal relFrame,
                                                              const qreal influence) const
{
    // The seed is passed on unweighted: scaling it would pick other random offsets at each
    // influence instead of shrinking the same ones.
    const auto v = mSettings.freeze(relFrame, influence);
    return StdSelfRef::sCreate<DisplaceEffectCaller>(mSeed->getEffectiveValue(relFrame), v.maxDev,
                                                     v.segLen, v.smoothness, v.lengthInc);
}

bool DisplacePathEffect::skipZeroInfluence(const qreal) const
{
    return mSettings.skipZeroInfluence();
}
