#ifndef AUTOTILESDATA_H
#define AUTOTILESDATA_H

#include "tile.h"

#include <QPoint>
#include <QRect>

// The growable grid of tiles behind a painted surface. Tile (tx, ty) covers the surface
// pixels 64 tx to 64 tx + 63 across and 64 ty to 64 ty + 63 down; the zero tile ties
// tile coordinates to the grid's columns and rows. Growth never moves or reallocates an
// existing tile, so buffers already handed out stay valid while the grid grows.
class AutoTilesData
{
public:
    explicit AutoTilesData(const Tile::Creator& creator);
    AutoTilesData(const AutoTilesData& other);
    AutoTilesData& operator=(const AutoTilesData& other);
    AutoTilesData(AutoTilesData&& other);
    AutoTilesData& operator=(AutoTilesData&& other);
    ~AutoTilesData();

    void swap(AutoTilesData& other);
    void clear();

    int width() const { return mColumnCount * Tile::sSize; }
    int height() const { return mRowCount * Tile::sSize; }
    QPoint zeroTile() const { return {mZeroTileCol, mZeroTileRow}; }
    QPoint zeroTilePos() const { return zeroTile() * Tile::sSize; }
    int columnCount() const { return mColumnCount; }
    int rowCount() const { return mRowCount; }
    QRect tileBoundingRect() const;
    QRect pixelBoundingRect() const;
    static QRect tileRectToPixRect(const QRect& tileRect);
    static QRect pixRectToTileRect(const QRect& pixRect);
    // The clamp of growth, from a rectangle of surface pixels.
    void setPixelClamp(const QRect& pixels);

    std::shared_ptr<Tile> getTileByIndex(int column, int row) const;
    std::shared_ptr<Tile> getTile(int tx, int ty) const;
    // False, and nothing changes, for a tile outside the clamp.
    bool stretchToTile(int tx, int ty);
    std::shared_ptr<Tile> requestTile(int tx, int ty);
    // Copies into the grid's own tile, which keeps its identity.
    void replaceTile(int tx, int ty, const std::shared_ptr<Tile>& tile);

    void prependColumns(int n);
    void appendColumns(int n);
    void prependRows(int n);
    void appendRows(int n);

    void removeFirstColumn();
    void removeLastColumn();
    void removeFirstRow();
    void removeLastRow();
    void zeroFirstColumn();
    void zeroLastColumn();
    void zeroFirstRow();
    void zeroLastRow();
    bool columnEmpty(int column) const;
    bool rowEmpty(int row) const;
    bool cropFirstColumnIfEmpty();
    bool cropLastColumnIfEmpty();
    bool cropFirstRowIfEmpty();
    bool cropLastRowIfEmpty();
    void discardTransparentTiles();
    // Trims the grid to the tiles that hold visible pixels.
    void autoCrop();

    void moveX(int dx, bool extend);
    void moveY(int dy, bool extend);
    // Moves the content without losing a pixel.
    void move(int dx, int dy);
    // Keeps only the pixels inside a rectangle of surface pixels.
    void crop(const QRect& rect);

    void write(kWriteStream& dst) const;
    // Refuses counts that disagree with what is stored or cannot lie in the stream.
    void read(kReadStream& src);

    static constexpr int sDefaultClamp = 100;

private:
    QList<std::shared_ptr<Tile>> newColumn() const;
    std::shared_ptr<Tile> newTile() const { return mCreator(Tile::sValueCount); }
    std::shared_ptr<Tile> spareZeroedTile() const;

    int mMinTileX = -sDefaultClamp;
    int mMaxTileX = sDefaultClamp;
    int mMinTileY = -sDefaultClamp;
    int mMaxTileY = sDefaultClamp;
    int mZeroTileCol = 0;
    int mZeroTileRow = 0;
    int mColumnCount = 0;
    int mRowCount = 0;
    QList<QList<std::shared_ptr<Tile>>> mColumns;
    Tile::Creator mCreator;
};

#endif // AUTOTILESDATA_H
