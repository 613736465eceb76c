#include "spatialdisplacepatheffect.h"

#include "Segments/pathdisplace.h"

SpatialDisplaceEffectCaller::SpatialDisplaceEffectCaller(double seed, double gridSize, float maxDev,
                                                         float segLen, float smoothness,
                                                         bool lengthInc)
    : mSeed(seed), mGridSize(gridSize), mMaxDev(maxDev), mSegLen(segLen), mSmoothness(smoothness),
      mLengthInc(lengthInc)
{
}

void SpatialDisplaceEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    if (mLengthInc) {
        gSpatialDisplaceFilterPath(mSeed, mGridSize, &path, src, mMaxDev, mSegLen, mSmoothness);
    } else {
        gSpatialDisplaceFilterPath(mSeed, mGridSize, &path, src, mMaxDev);
    }
}
