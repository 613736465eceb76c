#include "autotiledsurface.h"

AutoTiledSurface::AutoTiledSurface()
    : AutoTiledSurfaceBase([](const size_t& count) { return std::make_shared<Tile>(count); },
                           &AutoTiledSurface::sRequestStart, &AutoTiledSurface::sRequestEnd)
{
}

void AutoTiledSurface::sRequestStart(MyPaintTiledSurface* record, MyPaintTileRequest* request)
{
    // The library asks from several of its threads at once; one section guards the grid.
#pragma omp critical
    {
        const auto tile = sSurfaceOf(record)->requestTile(request->tx, request->ty);
        request->buffer = tile ? tile->requestZeroedData() : sDiscardBuffer();
    }
}

void AutoTiledSurface::sRequestEnd(MyPaintTiledSurface*, MyPaintTileRequest*) {}
