/*
 * Lends tile buffers to the painting library and records each tile for undo before it can be
 * written.
 */
#include "undoableautotiledsurface.h"

UndoableAutoTiledSurface::UndoableAutoTiledSurface()
    : AutoTiledSurfaceBase(
          [](const size_t& count) { return std::make_shared<UndoableTile>(count); },
          &UndoableAutoTiledSurface::sRequestStart, &UndoableAutoTiledSurface::sRequestEnd)
{
}

void UndoableAutoTiledSurface::recordTile(int tx, int ty, const std::shared_ptr<Tile>& tile)
{
    const auto undoable = std::static_pointer_cast<UndoableTile>(tile);
    // UndoTile's constructor raises the flag, so further requests for the tile add no record until
    // saveForRedoAndReset lowers it.
    if (!undoable->savedForUndo)
        mPendingUndoTiles << UndoTile(tx, ty, undoable);
}

void UndoableAutoTiledSurface::sRequestStart(MyPaintTiledSurface* record,
                                             MyPaintTileRequest* request)
{
#pragma omp critical
    {
        auto* const surface = static_cast<UndoableAutoTiledSurface*>(sSurfaceOf(record));
        const auto tile = surface->requestTile(request->tx, request->ty);
        if (tile) {
            // Must precede requestZeroedData: the record shares the tile's buffer, so that call
            // gives the tile a copy to write and leaves the old pixels to the record.
            surface->recordTile(request->tx, request->ty, tile);
            request->buffer = tile->requestZeroedData();
        } else {
            request->buffer = sDiscardBuffer();
        }
    }
}

void UndoableAutoTiledSurface::sRequestEnd(MyPaintTiledSurface*, MyPaintTileRequest*) {}

void UndoableAutoTiledSurface::triggerAllChange()
{
    const QRect rect = getAutoTilesData().tileBoundingRect();
    // QRect's right and bottom are inclusive: left 2 and width 3 visit columns 2, 3 and 4.
    for (int tx = rect.left(); tx <= rect.right(); tx++) {
        for (int ty = rect.top(); ty <= rect.bottom(); ty++) {
            if (const auto tile = requestTile(tx, ty))
                recordTile(tx, ty, tile);
        }
    }
}
