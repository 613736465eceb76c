#ifndef AUTOTILEDSURFACE_H
#define AUTOTILEDSURFACE_H

#include "autotiledsurfacebase.h"

// A tiled surface of plain tiles that records nothing for undo: what a path box strokes
// its brushed outline on, on the worker that draws it.
class AutoTiledSurface : public AutoTiledSurfaceBase
{
public:
    AutoTiledSurface();

    static void sRequestStart(MyPaintTiledSurface* record, MyPaintTileRequest* request);
    static void sRequestEnd(MyPaintTiledSurface* record, MyPaintTileRequest* request);
};

#endif // AUTOTILEDSURFACE_H
