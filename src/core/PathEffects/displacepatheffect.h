#ifndef DISPLACEPATHEFFECT_H
#define DISPLACEPATHEFFECT_H

#include "patheffectcaller.h"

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

#endif // DISPLACEPATHEFFECT_H
