/*
 * Moves path points by a random field whose parameters are read once per frame. The effect takes
 * the seed and grid size from its grid and the remaining values from the shared displace settings,
 * then packs them all into a caller that works on the path alone.
 */
#include "spatialdisplacepatheffect.h"

#include "Animators/randomgrid.h"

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
    // Segment length and smoothness matter only in this branch; the other call leaves both out and
    // passes the deviation alone.
    if (mLengthInc) {
        gSpatialDisplaceFilterPath(mSeed, mGridSize, &path, src, mMaxDev, mSegLen, mSmoothness);
    } else {
        gSpatialDisplaceFilterPath(mSeed, mGridSize, &path, src, mMaxDev);
    }
}

SpatialDisplacePathEffect::SpatialDisplacePathEffect()
    : PathEffect("spatial displace effect", PathEffectType::SPATIAL_DISPLACE),
      mGrid(SelfRef::sCreate<RandomGrid>())
{
    ca_addChild(mGrid);
    mSettings.addTo(this);
}

stdsptr<PathEffectCaller> SpatialDisplacePathEffect::getEffectCaller(const qreal relFrame,
                                                                     const qreal influence) const
{
    // Influence enters through the settings only; the seed and grid size below are read without
    // it.
    const auto v = mSettings.freeze(relFrame, influence);
    return StdSelfRef::sCreate<SpatialDisplaceEffectCaller>(mGrid->getBaseSeed(relFrame),
                                                            mGrid->getGridSize(relFrame), v.maxDev,
                                                            v.segLen, v.smoothness, v.lengthInc);
}

bool SpatialDisplacePathEffect::skipZeroInfluence(const qreal) const
{
    return mSettings.skipZeroInfluence();
}
