#ifndef SURFACESAVER_H
#define SURFACESAVER_H

#include "CacheHandlers/tmpsaver.h"
#include "undoableautotiledsurface.h"

class DrawableAutoTiledSurface;

// Writes a painted frame's tiles to a temporary file. It holds the tiles alone while
// it runs; when the file fails they go back to the frame instead of being lost.
class SurfaceSaver : public TmpSaver
{
public:
    explicit SurfaceSaver(DrawableAutoTiledSurface* target);

    const UndoableAutoTiledSurface& surface() const { return mSurface; }

protected:
    void write(kWriteStream& dst) override;
    void afterCanceled() override;

private:
    const StdPointer<DrawableAutoTiledSurface> mSurfaceTarget;
    UndoableAutoTiledSurface mSurface;
};

#endif // SURFACESAVER_H
