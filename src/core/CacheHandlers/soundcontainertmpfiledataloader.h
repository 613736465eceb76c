#ifndef SOUNDCONTAINERTMPFILEDATALOADER_H
#define SOUNDCONTAINERTMPFILEDATALOADER_H

#include "smartPointers/stdpointer.h"
#include "tmploader.h"

class Samples;
class SoundCacheContainer;

// Reads a sound container's block back and hands it over on the GUI thread.
class SoundContainerTmpFileDataLoader : public TmpLoader
{
public:
    SoundContainerTmpFileDataLoader(const QSharedPointer<QTemporaryFile>& file,
                                    SoundCacheContainer* const target);

protected:
    void read(kReadStream& src) override;
    void afterProcessing() override;

private:
    const StdPointer<SoundCacheContainer> mTargetCont;
    std::shared_ptr<Samples> mSamples;
};

#endif // SOUNDCONTAINERTMPFILEDATALOADER_H
