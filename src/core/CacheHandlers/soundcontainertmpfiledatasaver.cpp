/*
 * Writes the block it was given at construction through Samples::write, in the form Samples::sRead
 * reads back.
 */
#include "soundcontainertmpfiledatasaver.h"

#include "samples.h"
#include "soundcachecontainer.h"

SoundContainerTmpFileDataSaver::SoundContainerTmpFileDataSaver(
    const std::shared_ptr<Samples>& samples, SoundCacheContainer* const target)
    : TmpSaver(target), mSamples(samples)
{
}

void SoundContainerTmpFileDataSaver::write(kWriteStream& dst)
{
    // Throwing here keeps TmpSaver::process from marking an empty file as saved.
    if (!mSamples)
        RuntimeThrow("No sound block to write");
    mSamples->write(dst);
}
