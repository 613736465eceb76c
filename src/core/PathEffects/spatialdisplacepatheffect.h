#ifndef SPATIALDISPLACEPATHEFFECT_H
#define SPATIALDISPLACEPATHEFFECT_H

#include "displacepatheffect.h"
#include "patheffect.h"

class RandomGrid;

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

// Moves the points of the path by a random field over the plane.
class SpatialDisplacePathEffect : public PathEffect
{
    Q_OBJECT
public:
    SpatialDisplacePathEffect();

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;
    bool skipZeroInfluence(qreal relFrame) const override;

private:
    const qsptr<RandomGrid> mGrid;
    const DisplaceSettings mSettings;
};

#endif // SPATIALDISPLACEPATHEFFECT_H
