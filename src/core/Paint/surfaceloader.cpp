/*
 * Fills its own surface from the stream, then passes it on only if a finish function is set and
 * targetWaits() holds.
 */
#include "surfaceloader.h"

SurfaceLoader::SurfaceLoader(const QSharedPointer<QTemporaryFile>& file,
                             HddCachableCont* const target, const Finish& finish)
    : TmpLoader(file, target), mFinish(finish)
{
}

void SurfaceLoader::read(kReadStream& src)
{
    mSurface.getAutoTilesData().read(src);
}

void SurfaceLoader::afterProcessing()
{
    if (mFinish && targetWaits())
        mFinish(mSurface);
}
