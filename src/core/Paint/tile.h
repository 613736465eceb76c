#ifndef TILE_H
#define TILE_H

#include <QImage>
#include <QList>

#include <functional>
#include <memory>

class kReadStream;
class kWriteStream;

// One 64 x 64 block of a painted surface in the painting library's own format: four
// uint16 per pixel (red, green, blue, alpha), premultiplied, 15-bit with 32768 as 1.0.
// The buffer exists only once something writes into the tile; until then it is transparent.
//
// Tiles of the same pixels share one buffer (a copy, an undo record, the tiles of one colour
// of a picture or a file) until one is written: every writer asks through requestData,
// requestZeroedData, zeroData or allocateData, which give the tile a buffer of its own first.
// The buffer's count is atomic, so tiles sharing one may live on different threads, each tile
// used by one thread at a time.
class Tile
{
public:
    static constexpr int sSize = 64;
    static constexpr size_t sValueCount = sSize * sSize * 4;
    using Creator = std::function<std::shared_ptr<Tile>(const size_t&)>;

    explicit Tile(const size_t& count);
    Tile(const Tile& other);
    Tile& operator=(const Tile&) = delete;
    virtual ~Tile() = default;

    size_t valueCount() const { return mCount; }
    // For reading only: the buffer may be another tile's too.
    const uint16_t* data() const { return mData.get(); }
    // A buffer of its own, of undefined content.
    void allocateData();
    // A buffer of its own for writing, with the pixels the tile had.
    uint16_t* requestData();
    void zeroData();
    // Hands a new tile out transparent and an existing one as it is, its buffer its own.
    uint16_t* requestZeroedData();
    void removeData();
    // Takes other's pixels, sharing its buffer until either is written.
    void copyFrom(const Tile& other);
    void swap(Tile& other);
    // Whether another tile holds the same buffer.
    bool sharesData() const;
    // Whether every alpha value is 0; false without data.
    bool dataTransparent() const;

    void write(kWriteStream& dst) const;
    // The same with the compressed pixel block given, as write would make it.
    void write(kWriteStream& dst, const QByteArray& compressed) const;
    // The pixel block as write stores it.
    QByteArray compressedData(kWriteStream& dst) const;
    // Refuses a value count other than a tile's and a pixel block of the wrong size.
    static std::shared_ptr<Tile> sRead(kReadStream& src, const Creator& creator);
    // The parts of the record sRead reads: the value count and has-data byte, whether the tile
    // has data; the pixel block as stored (compressed, or raw in old files); the pixels from
    // such a block.
    static bool sReadHead(kReadStream& src);
    static QByteArray sReadBlock(kReadStream& src);
    // Skips a block, reading no more than its size.
    static void sSkipBlock(kReadStream& src);
    void readBlock(const kReadStream& src, const QByteArray& block);

private:
    // Gives a buffer of a tile's size back to the pool of spare buffers.
    struct BufferRelease
    {
        size_t count = 0;
        void operator()(uint16_t* data) const;
    };
    std::shared_ptr<uint16_t> newBuffer() const;
    // Writing into a buffer shared with another tile would change that tile too.
    void makePrivate();

    const size_t mCount;
    std::shared_ptr<uint16_t> mData;
};

// A tile whose content before the current stroke is saved for undo while the flag is up.
class UndoableTile : public Tile
{
public:
    using Tile::Tile;
    bool savedForUndo = false;
};

// The record of one changed tile of one undo step: its content before and after.
class UndoTile
{
public:
    UndoTile(int tileX, int tileY, const std::shared_ptr<UndoableTile>& tile);

    // Completes the record once the change is over and lets go of the live tile.
    void saveForRedoAndReset();

    const std::shared_ptr<Tile>& oldValue() const { return mOldValue; }
    const std::shared_ptr<Tile>& newValue() const { return mNewValue; }

    int tileX;
    int tileY;

private:
    std::shared_ptr<UndoableTile> mTile;
    std::shared_ptr<Tile> mOldValue;
    std::shared_ptr<Tile> mNewValue;
};

// The 8-bit premultiplied bitmaps of a tile grid, one per tile; a null image stands for a
// tile without data.
class TileBitmaps
{
public:
    TileBitmaps() = default;
    TileBitmaps(const TileBitmaps& other);
    TileBitmaps& operator=(const TileBitmaps& other);
    TileBitmaps(TileBitmaps&& other) noexcept;
    TileBitmaps& operator=(TileBitmaps&& other) noexcept;

    void swap(TileBitmaps& other) noexcept;
    void clear();

    void write(kWriteStream& dst) const;
    // Expects an empty object.
    void read(kReadStream& src);

    int rowCount = 0;
    int columnCount = 0;
    int zeroRow = 0;
    int zeroColumn = 0;
    QList<QList<QImage>> columns;
};

#endif // TILE_H
