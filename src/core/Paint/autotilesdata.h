#ifndef AUTOTILESDATA_H
#define AUTOTILESDATA_H

#include "imagelimits.h"
#include "tile.h"

#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <functional>

class QIODevice;

// The growable grid of tiles behind a painted surface. Tile (tx, ty) covers the surface
// pixels 64 tx to 64 tx + 63 across and 64 ty to 64 ty + 63 down; the zero tile ties
// tile coordinates to the grid's columns and rows. Growth never moves or reallocates an
// existing tile, so buffers already handed out stay valid while the grid grows.
// How the alpha of 8-bit or 16-bit source pixels is to be read; the codes are the ones
// the graphics layer uses for images.
enum class kAlphaType
{
    unknown = 0,
    opaque = 1,
    premul = 2,
    unpremul = 3
};

// 15-bit tile values to premultiplied 8 and 16 bits.
inline void premul_15_to_permul_8(unsigned char* out, const unsigned short* in)
{
    *out = static_cast<unsigned char>((uint32_t(*in) * 255 + 16384) >> 15);
}
inline void premul_15_to_permul_16(unsigned short* out, const unsigned short* in)
{
    *out = static_cast<unsigned short>((uint32_t(*in) * 65535 + 16384) >> 15);
}
// 8 and 16 bits to 15-bit tile values; the largest source value gives exactly 32768.
inline uint32_t gTileValueFrom8(uint32_t c)
{
    return (c * 32768 + 127) / 255;
}
inline uint32_t gTileValueFrom16(uint32_t c)
{
    return (c * 32768 + 32767) / 65535;
}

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
    // The bytes of the tiles' buffers, a buffer shared by several tiles counted once.
    qint64 dataBytes() const;
    // Whether a tile holds a pixel that is not transparent.
    bool anyVisible() const;
    int rowCount() const { return mRowCount; }
    QRect tileBoundingRect() const;
    QRect pixelBoundingRect() const;
    static QRect tileRectToPixRect(const QRect& tileRect);
    static QRect pixRectToTileRect(const QRect& pixRect);
    // The clamp of growth, from a rectangle of surface pixels.
    void setPixelClamp(const QRect& pixels);
    // The pixels of the tiles the clamp lets the grid grow to.
    QRect pixelClampRect() const;

    std::shared_ptr<Tile> getTileByIndex(int column, int row) const;
    std::shared_ptr<Tile> getTile(int tx, int ty) const;
    // False, and nothing changes, for a tile outside the clamp or one that would take the
    // grid past sMaxTiles a side.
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

    // Replaces the whole grid by the image, its top-left pixel at surface pixel (0, 0). A
    // null image leaves an empty grid.
    void loadPixmap(const QImage& image);
    // The same for packed 8-bit pixels in R, G, B, A or B, G, R, A order (bgra), or 16-bit
    // R, G, B, A; refuses an unknown alpha type and leaves the grid as it was.
    void loadPixmap8(const unsigned char* data, int width, int height, kAlphaType alpha, bool bgra);
    void loadPixmap16(const unsigned short* data, int width, int height, kAlphaType alpha);
    // The same for a picture handed a band of rows at a time, from the top: band(firstRow, rows)
    // gives those rows, packed, valid until the next call. No copy of the whole picture is
    // made; tiles of one colour share one buffer. Each band's new buffers are charged to the
    // read's memory budget before they are made (MemoryBudget).
    using Band8 = std::function<const unsigned char*(int firstRow, int rows)>;
    using Band16 = std::function<const unsigned short*(int firstRow, int rows)>;
    void loadBands8(int width, int height, kAlphaType alpha, bool bgra, const Band8& band);
    void loadBands16(int width, int height, kAlphaType alpha, const Band16& band);
    // A PNG from the device, decoded a band of rows at a time (an interlaced one whole, charged
    // first); what names it in errors. Refuses a picture past ImageLimits' drawn side or pixels
    // from its header, and beforeDecoding may refuse its size by throwing.
    void loadPng(QIODevice* device, const QString& what,
                 const std::function<void(const QSize&)>& beforeDecoding = {});
    // The whole grid as a PNG of 16 bits a channel, unpremultiplied, written a band of rows at a
    // time: no copy of the whole picture is made. Throws for a grid without pixels.
    void writePng(QIODevice* device, const QString& what) const;

    // One tile as a 64 x 64 8-bit premultiplied bitmap; false, and a cleared bitmap, for a
    // tile without data.
    static bool tileToBitmap(const Tile& tile, QImage& bitmap);
    bool tileToBitmap(int tx, int ty, QImage& bitmap) const;
    // A null image for a tile without data.
    QImage tileToBitmap(int tx, int ty) const;
    // The whole grid with margins (negative ones cut the grid), 8-bit premultiplied RGBA.
    QImage toBitmap(const QMargins& margins) const;
    // The pixels of part (surface pixels, its corner on a multiple of level) at 1/level of
    // their size, level a power of two, each the mean of the pixels it stands for: what a
    // render takes of a grid larger than it shows. Transparent outside the grid.
    QImage toBitmap(const QRect& part, int level) const;
    // The whole grid in 16 bits (sixteen) or 8 bits per channel.
    QImage toImage(bool sixteen, const QMargins& margins) const;
    // Draws the grid unpremultiplied into 8-bit RGBA pixels with surface pixel (0, 0) at
    // (x, y); pixels outside the grid are left alone.
    bool drawOnPixmap(QImage& pixmap, int x, int y) const;

    void write(kWriteStream& dst) const;
    // Refuses counts that disagree with what is stored or cannot lie in the stream, and a
    // grid sCheckTiles refuses, before anything is made.
    void read(kReadStream& src);

    static constexpr int sDefaultClamp = 100;
    // The most tiles a grid holds a side: the largest picture the program draws. Painting
    // grows a grid no further, a move keeps to it, and a grid from a file past it is refused.
    // What a grid costs rests on this, wherever it lies.
    static constexpr int sMaxTiles = ImageLimits::sMaxDrawnSide / Tile::sSize;
    // How far from tile (0, 0) any tile may lie, so that pixel coordinates, and a pivot
    // written in pixels, keep well inside int; far beyond any surface a user moves.
    static constexpr int sFarthestTile = 1 << 24;
    // Throws naming the grid when the tiles from (left, top), columns wide and rows high, are
    // more than sMaxTiles a side or lie past sFarthestTile; with no columns (left, top) is
    // where the zero tile puts tile (0, 0).
    static void sCheckTiles(qint64 left, qint64 top, qint64 columns, qint64 rows);
    // The same for the tiles that hold a picture of that size placed at surface pixel (x, y).
    static void sCheckPlaced(qint64 x, qint64 y, const QSize& size);
    // As much of a move by whole pixels nearest to by as keeps the pixels within sFarthestTile
    // of tile (0, 0), by whole tiles where a part of a tile would need a column or row past
    // sMaxTiles; none for an empty grid, which has nothing to move, nor along a side by is not
    // a number on.
    QPoint boundedMove(const QPointF& by) const;

private:
    template <class T, class Convert, class Band>
    void loadBands(int width, int height, const Convert& convert, const Band& band);
    template <class T, class Band>
    void loadBandsAs(int width, int height, kAlphaType alpha, bool bgra, const Band& band);
    template <class T, class Convert>
    void toPacked(T* dst, const QMargins& margins, int width, int height,
                  const Convert& convert) const;
    QList<std::shared_ptr<Tile>> newColumn() const;
    std::shared_ptr<Tile> newTile() const { return mCreator(Tile::sValueCount); }
    std::shared_ptr<Tile> spareZeroedTile() const;
    // The neighbour a shift reads from; beyond the grid, a tile without data.
    const Tile& neighbourOrEmpty(int column, int row, const Tile& empty) const;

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
