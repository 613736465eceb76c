#ifndef SPATIALDISPLACEPATHEFFECT_H
#define SPATIALDISPLACEPATHEFFECT_H

#include "patheffectcaller.h"

// Spatial displace frozen at a frame: points moved by a random field over the plane, so
// that nearby points move alike.
class SpatialDisplaceEffectCaller : public PathEffectCaller
{
public:
    SpatialDisplaceEffectCaller(double seed, double gridSize, float maxDev, float segLen,
                                float smoothness, bool lengthInc);

    void apply(kPath& path) override;

private:
    const double mSeed;
    const double mGridSize;
    const float mMaxDev;
    const float mSegLen;
    const float mSmoothness;
    const bool mLengthInc;
};

#endif // SPATIALDISPLACEPATHEFFECT_H
