#ifndef DISPLACEPATHEFFECT_H
#define DISPLACEPATHEFFECT_H

#include "patheffect.h"

class BoolPropertyContainer;
class QrealAnimator;

// Displace frozen at a frame: every point moved by its own seeded random offset.
class DisplaceEffectCaller : public PathEffectCaller
{
public:
    DisplaceEffectCaller(double seed, float maxDev, float segLen, float smoothness, bool lengthInc);

    void apply(kPath& path) override;

private:
    const double mSeed;
    const float mMaxDev;
    const float mSegLen;
    const float mSmoothness;
    const bool mLengthInc;
};

// "max deviation" and the "length inc" group with its "segment length" and
// "smoothness", which both displace effects hold in this order.
class DisplaceSettings
{
public:
    DisplaceSettings();

    void addTo(PathEffect* effect) const;
    // with the switch off the effect would change nothing at zero influence
    bool skipZeroInfluence() const;

    // influence scales the deviation only
    struct Frozen
    {
        float maxDev;
        float segLen;
        float smoothness;
        bool lengthInc;
    };
    Frozen freeze(qreal relFrame, qreal influence) const;

private:
    const qsptr<QrealAnimator> mMaxDev;
    const qsptr<BoolPropertyContainer> mLengthInc;
    const qsptr<QrealAnimator> mSegLen;
    const qsptr<QrealAnimator> mSmoothness;
};

// Moves every point of the path by its own seeded random offset.
class DisplacePathEffect : public PathEffect
{
    Q_OBJECT
public:
    DisplacePathEffect();

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;
    bool skipZeroInfluence(qreal relFrame) const override;

private:
    const qsptr<QrealAnimator> mSeed;
    const DisplaceSettings mSettings;
};

#endif // DISPLACEPATHEFFECT_H
