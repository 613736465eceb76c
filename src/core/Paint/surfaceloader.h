#ifndef SURFACELOADER_H
#define SURFACELOADER_H

#include "CacheHandlers/tmploader.h"
#include "undoableautotiledsurface.h"

#include <functional>

// Reads a painted frame's tiles back from its temporary file into a surface of its
// own, handed to the finish function on the GUI thread.
class SurfaceLoader : public TmpLoader
{
public:
    using Finish = std::function<void(UndoableAutoTiledSurface&)>;
    SurfaceLoader(const QSharedPointer<QTemporaryFile>& file, HddCachableCont* target,
                  const Finish& finish);

protected:
    void read(kReadStream& src) override;
    void afterProcessing() override;

private:
    UndoableAutoTiledSurface mSurface;
    const Finish mFinish;
};

#endif // SURFACELOADER_H
