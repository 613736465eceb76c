/*
 * Reads a Samples record and delivers the block to its sound container, unless that container is
 * gone or no longer waits for this load.
 */
#include "soundcontainertmpfiledataloader.h"

#include "samples.h"
#include "soundcachecontainer.h"

// The target is kept a second time because the base class holds it only as an HddCachableCont.
SoundContainerTmpFileDataLoader::SoundContainerTmpFileDataLoader(
    const QSharedPointer<QTemporaryFile>& file, SoundCacheContainer* const target)
    : TmpLoader(file, target), mTargetCont(target)
{
}

void SoundContainerTmpFileDataLoader::read(kReadStream& src)
{
    mSamples = Samples::sRead(src);
}

void SoundContainerTmpFileDataLoader::afterProcessing()
{
    if (!targetWaits())
        return;
    if (const auto target = mTargetCont.get())
        target->setDataLoadedFromTmpFile(mSamples);
}
