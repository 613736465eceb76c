#ifndef DRAWABLEAUTOTILEDSURFACE_H
#define DRAWABLEAUTOTILEDSURFACE_H

#include "CacheHandlers/hddcachablecont.h"
#include "undoableautotiledsurface.h"

#include <QPointF>

#include <functional>

class kCanvas;
class kPaint;
class kReadStream;
class kWriteStream;

// One painted frame: an undoable tiled surface that the brushes paint on, with an
// 8-bit bitmap per tile kept in step so that drawing never converts 15-bit tiles.
// Under memory pressure its tiles move to a temporary file and come back on demand.
// GUI thread only.
class DrawableAutoTiledSurface : public HddCachableCont
{
    friend class StdSelfRef;

public:
    DrawableAutoTiledSurface();
    DrawableAutoTiledSurface(const DrawableAutoTiledSurface& other);
    DrawableAutoTiledSurface& operator=(const DrawableAutoTiledSurface& other);
    ~DrawableAutoTiledSurface() override;

    qint64 getByteCount() override;
    void noDataLeft_k() override {}

    void read(kReadStream& src);
    // The tiles become the surface's data, in memory; their bitmaps are made when needed.
    void setTiles(AutoTilesData&& tiles);
    // Also while the data is on disk or with a pending saver: the record is the same.
    void write(kWriteStream& dst) const;
    void loadPixmap(const QImage& image);
    void crop(const QRect& rect);
    void move(int dx, int dy);
    QImage toImage(bool sixteen, const QMargins& margins = QMargins()) const;

    // Marks the tiles of the pixels changed; their bitmaps are refreshed when next
    // needed (updateDirtyBitmaps), not at every step of a stroke.
    void pixelRectChanged(const QRect& pixRect);
    // Refreshes the bitmaps of the tiles marked since the last refresh, or makes them all
    // for tiles just read or loaded; drawing calls it first.
    void updateDirtyBitmaps();
    void updateTileRecBitmaps(QRect tileRect);
    void updateTileDimensions();
    void updateTileBitmaps();
    void stretchBitmapsToTile(int tx, int ty);

    void appendBitmapColumn();
    void prependBitmapColumn();
    void appendBitmapRow();
    void prependBitmapRow();
    void removeLastColumn();
    void removeFirstColumn();
    void removeLastRow();
    void removeFirstRow();
    void appendBitmapColumns(int n);
    void prependBitmapColumns(int n);
    void appendBitmapRows(int n);
    void prependBitmapRows(int n);
    void removeLastColumns(int n);
    void removeFirstColumns(int n);
    void removeLastRows(int n);
    void removeFirstRows(int n);
    void clearBitmaps()
    {
        mTileBitmaps.clear();
        mDirtyTiles = QRect();
        mBitmapsWait = false;
    }
    void setTileBitmaps(const TileBitmaps& bitmaps) { mTileBitmaps = bitmaps; }
    void setTileBitmaps(TileBitmaps&& bitmaps) { mTileBitmaps = std::move(bitmaps); }
    const TileBitmaps& tileBitmaps() const { return mTileBitmaps; }

    QRect tileBoundingRect() const;
    static QRect tileRectToPixRect(const QRect& tileRect);
    // One tile more than the width needs, so an unaligned rectangle is covered.
    static QRect pixRectToTileRect(const QRect& pixRect);
    const QImage& imageForTileId(int column, int row) const;
    const QImage& bitmapForTile(int tx, int ty) const;
    // dst is where surface pixel (0, 0) goes; pixRect, when given, limits the tiles.
    void drawOnCanvas(kCanvas* canvas, const QPointF& dst, const QRect* pixRect,
                      const kPaint* paint) const;

    // The tile grid's geometry, kept while the tiles are on disk: the pixel position
    // of tile (0, 0) within the grid and the pixels the grid covers.
    QPoint zeroTilePos() const;
    QRect pixelBoundingRect() const;

    // Hands use the tiles wherever they are: in memory, with a pending saver, or in
    // the temporary file, read here; an empty grid when there are none.
    void withTiles(const std::function<void(const AutoTilesData&)>& use) const;

    UndoableAutoTiledSurface& surface() { return mSurface; }
    const UndoableAutoTiledSurface& surface() const { return mSurface; }
    AutoTilesData& tilesData() { return mSurface.getAutoTilesData(); }
    const AutoTilesData& tilesData() const { return mSurface.getAutoTilesData(); }

protected:
    qint64 clearMemory() override;
    std::shared_ptr<kTask> createTmpFileDataSaver() override;
    std::shared_ptr<kTask> createTmpFileDataLoader() override;

private:
    friend class SurfaceSaver;
    // The tiles back from a loader's read.
    void takeTilesBack(UndoableAutoTiledSurface& from);
    // The tiles back from a saver whose file failed: the only copy left.
    void saveFailed(UndoableAutoTiledSurface& tiles);
    void copyDataFrom(const DrawableAutoTiledSurface& other);
    void dataChanged();

    UndoableAutoTiledSurface mSurface;
    TileBitmaps mTileBitmaps;
    // tiles whose bitmaps wait for a refresh
    QRect mDirtyTiles;
    // the tiles were read or loaded and have no bitmaps yet
    bool mBitmapsWait = false;
    // the grid's geometry while the tiles are elsewhere
    QPoint mKeptZeroTilePos;
    QRect mKeptPixelRect;
};

#endif // DRAWABLEAUTOTILEDSURFACE_H
