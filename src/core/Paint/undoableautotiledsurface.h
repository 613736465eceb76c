#ifndef UNDOABLEAUTOTILEDSURFACE_H
#define UNDOABLEAUTOTILEDSURFACE_H

#include "autotiledsurfacebase.h"

// A tiled surface that records every tile the first time it is requested after the
// records were last taken, so that each stroke can be undone tile by tile.
class UndoableAutoTiledSurface : public AutoTiledSurfaceBase
{
public:
    UndoableAutoTiledSurface();

    static void sRequestStart(MyPaintTiledSurface* record, MyPaintTileRequest* request);
    static void sRequestEnd(MyPaintTiledSurface* record, MyPaintTileRequest* request);

    // Records every tile of the grid not yet recorded.
    void triggerAllChange();

    QList<UndoTile>& pendingUndoTiles() { return mPendingUndoTiles; }

private:
    // Inside the critical section, or on the owning thread outside painting calls.
    void recordTile(int tx, int ty, const std::shared_ptr<Tile>& tile);

    QList<UndoTile> mPendingUndoTiles;
};

#endif // UNDOABLEAUTOTILEDSURFACE_H
