#ifndef AUTOTILEDSURFACEBASE_H
#define AUTOTILEDSURFACEBASE_H

#include "autotilesdata.h"

#include <mypaint-tiled-surface.h>

// A tile grid that the painting library paints on. The library's record comes first, so
// that the request functions find the surface from the record they are handed; every
// surface initialises and destroys its own record and never copies it.
class AutoTiledSurfaceBase
{
public:
    AutoTiledSurfaceBase(const Tile::Creator& tileCreator,
                         MyPaintTileRequestStartFunction requestStart,
                         MyPaintTileRequestEndFunction requestEnd);
    AutoTiledSurfaceBase(const AutoTiledSurfaceBase& other);
    AutoTiledSurfaceBase(AutoTiledSurfaceBase&& other);
    AutoTiledSurfaceBase& operator=(const AutoTiledSurfaceBase& other);
    AutoTiledSurfaceBase& operator=(AutoTiledSurfaceBase&& other);
    ~AutoTiledSurfaceBase();

    void free();
    static void sFree(MyPaintSurface* surface);

    std::shared_ptr<Tile> requestTile(int tx, int ty) { return mTiles.requestTile(tx, ty); }
    void setPixelClamp(const QRect& pixels) { mTiles.setPixelClamp(pixels); }
    void loadPixmap(const QImage& image) { mTiles.loadPixmap(image); }
    void replaceTile(int tx, int ty, const std::shared_ptr<Tile>& tile)
    {
        mTiles.replaceTile(tx, ty, tile);
    }
    void crop(const QRect& rect) { mTiles.crop(rect); }
    void move(int dx, int dy) { mTiles.move(dx, dy); }
    void discardTransparentTiles() { mTiles.discardTransparentTiles(); }
    void autoCrop() { mTiles.autoCrop(); }

    AutoTilesData& getAutoTilesData() { return mTiles; }
    const AutoTilesData& getAutoTilesData() const { return mTiles; }
    MyPaintSurface* getMyPaintSurface() const { return mSurface; }

protected:
    // For a tile outside the clamp. The library frees the dabs queued for a tile only once it
    // gets a buffer, so handing it none leaks them; what lands here is dropped. One per thread,
    // zeroed per request, so reads see nothing painted.
    static uint16_t* sDiscardBuffer();

    static AutoTiledSurfaceBase* sSurfaceOf(MyPaintTiledSurface* record)
    {
        return reinterpret_cast<AutoTiledSurfaceBase*>(record);
    }

private:
    void initRecord();

    // Must stay the first member: the request functions cast the record back.
    MyPaintTiledSurface mRecord;
    MyPaintSurface* mSurface;
    AutoTilesData mTiles;
    Tile::Creator mTileCreator;
    MyPaintTileRequestStartFunction mRequestStart;
    MyPaintTileRequestEndFunction mRequestEnd;
};

#endif // AUTOTILEDSURFACEBASE_H
