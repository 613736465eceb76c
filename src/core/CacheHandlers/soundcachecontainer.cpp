/*
 * Holds a shared block of samples and creates the tasks that move it to and from a temporary file.
 * New samples, whether set directly or loaded, go through replaceSamples. A finished load comes
 * back through setDataLoadedFromTmpFile.
 */
#include "soundcachecontainer.h"

#include "samples.h"
#include "soundcontainertmpfiledataloader.h"
#include "soundcontainertmpfiledatasaver.h"

SoundCacheContainer::SoundCacheContainer(const iValueRange& range,
                                         HddCachableCacheHandler* const handler)
    : HddCachableRangeCont(range, handler)
{
}

SoundCacheContainer::SoundCacheContainer(const std::shared_ptr<Samples>& samples,
                                         const iValueRange& range,
                                         HddCachableCacheHandler* const handler)
    : SoundCacheContainer(range, handler)
{
    replaceSamples(samples);
}

qint64 SoundCacheContainer::getByteCount()
{
    return mSamples ? mSamples->byteCount() : 0;
}

void SoundCacheContainer::replaceSamples(const std::shared_ptr<Samples>& samples)
{
    mSamples = samples;
    afterDataReplaced();
}

void SoundCacheContainer::setDataLoadedFromTmpFile(const std::shared_ptr<Samples>& samples)
{
    replaceSamples(samples);
    afterDataLoadedFromTmpFile();
}

qint64 SoundCacheContainer::clearMemory()
{
    // Counted before the reset, as getByteCount gives 0 once the block is gone.
    const qint64 bytes = getByteCount();
    mSamples.reset();
    return bytes;
}

std::shared_ptr<kTask> SoundCacheContainer::createTmpFileDataSaver()
{
    // The saver shares the block, so clearMemory drops only this container's reference while a
    // write runs.
    return StdSelfRef::sCreate<SoundContainerTmpFileDataSaver>(mSamples, this);
}

std::shared_ptr<kTask> SoundCacheContainer::createTmpFileDataLoader()
{
    return StdSelfRef::sCreate<SoundContainerTmpFileDataLoader>(tmpFile(), this);
}
