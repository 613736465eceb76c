#include "displacepatheffect.h"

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
        gAtomicDisplaceFilterPath(mSeed, &path, src, mMaxDev, mSegLen, mSmoothness);
    } else {
        gAtomicDisplaceFilterPath(mSeed, &path, src, mMaxDev);
    }
}
