#include "surfacesaver.h"

#include "drawableautotiledsurface.h"

SurfaceSaver::SurfaceSaver(DrawableAutoTiledSurface* const target)
    : TmpSaver(target), mSurfaceTarget(target), mSurface(std::move(target->surface()))
{
    // the move took the tiles and the pending undo records, no pixel copied
}

void SurfaceSaver::write(kWriteStream& dst)
{
    mSurface.getAutoTilesData().write(dst);
}

void SurfaceSaver::afterCanceled()
{
    const auto target = mSurfaceTarget.get();
    if (target && target->savingTask() == this)
        target->saveFailed(mSurface);
    TmpSaver::afterCanceled();
}
