#ifndef SOUNDCONTAINERTMPFILEDATASAVER_H
#define SOUNDCONTAINERTMPFILEDATASAVER_H

#include "tmpsaver.h"

class Samples;
class SoundCacheContainer;

// Writes a sound container's block as a Samples record.
class SoundContainerTmpFileDataSaver : public TmpSaver
{
public:
    SoundContainerTmpFileDataSaver(const std::shared_ptr<Samples>& samples,
                                   SoundCacheContainer* const target);

protected:
    void write(kWriteStream& dst) override;

private:
    // Our own reference: the container may drop its block while we write.
    const std::shared_ptr<Samples> mSamples;
};

#endif // SOUNDCONTAINERTMPFILEDATASAVER_H
