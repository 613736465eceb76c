#ifndef SOUNDCACHECONTAINER_H
#define SOUNDCACHECONTAINER_H

#include "hddcachablerangecont.h"

class Samples;

// One block of decoded or mixed sound held for a range of seconds.
class SoundCacheContainer : public HddCachableRangeCont
{
    friend class StdSelfRef;

protected:
    SoundCacheContainer(const iValueRange& range, HddCachableCacheHandler* const handler);
    SoundCacheContainer(const std::shared_ptr<Samples>& samples, const iValueRange& range,
                        HddCachableCacheHandler* const handler);

public:
    // Every buffer of the block: channels x bytes per sample x samples.
    qint64 getByteCount() override;

    const std::shared_ptr<Samples>& getSamples() const { return mSamples; }
    void replaceSamples(const std::shared_ptr<Samples>& samples);
    void setDataLoadedFromTmpFile(const std::shared_ptr<Samples>& samples);

protected:
    qint64 clearMemory() override;
    std::shared_ptr<kTask> createTmpFileDataSaver() override;
    std::shared_ptr<kTask> createTmpFileDataLoader() override;

private:
    std::shared_ptr<Samples> mSamples;
};

#endif // SOUNDCACHECONTAINER_H
