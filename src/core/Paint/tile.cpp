#include "tile.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "exceptions.h"
#include "skia/skiahelpers.h"

#include <QtEndian>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Project files before this version hold pixel blocks uncompressed and without a length.
constexpr int sFirstCompressedVersion = 16;

// Buffers of tiles gone, kept for the next tiles: handed back to the allocator, the
// pages of every stroke's tiles and undo copies went back to the system and were
// faulted in again at the next stroke. Tiles come and go on the GUI thread, in the
// painting library's critical section on its threads, on render workers (brushed
// outlines) and on the disk thread (swapping), hence the lock.
class TileBufferPool
{
public:
    uint16_t* take()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (!mSpare.empty()) {
                uint16_t* const buffer = mSpare.back();
                mSpare.pop_back();
                return buffer;
            }
        }
        return new uint16_t[Tile::sValueCount];
    }

    void give(uint16_t* const buffer)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (mSpare.size() < sMaxSpare) {
                mSpare.push_back(buffer);
                return;
            }
        }
        delete[] buffer;
    }

private:
    // 64 MiB at most sits unused
    static constexpr size_t sMaxSpare = 2048;
    std::mutex mMutex;
    std::vector<uint16_t*> mSpare;
};

// Never destroyed: tiles held by other static objects may go after it at exit.
TileBufferPool& gTileBuffers()
{
    static TileBufferPool* const pool = new TileBufferPool;
    return *pool;
}

} // namespace

void Tile::BufferRelease::operator()(uint16_t* const data) const
{
    if (count == sValueCount)
        gTileBuffers().give(data);
    else
        delete[] data;
}

Tile::Tile(const size_t& count) : mCount(count) {}

Tile::Tile(const Tile& other) : mCount(other.mCount)
{
    copyFrom(other);
}

std::shared_ptr<uint16_t> Tile::newBuffer() const
{
    uint16_t* const buffer = mCount == sValueCount ? gTileBuffers().take() : new uint16_t[mCount];
    return std::shared_ptr<uint16_t>(buffer, BufferRelease{mCount});
}

bool Tile::sharesData() const
{
    if (mData.use_count() > 1)
        return true;
    // The last other holder may have let go on another thread just now: what it read of the
    // buffer comes before what this tile writes into it.
    std::atomic_thread_fence(std::memory_order_acquire);
    return false;
}

void Tile::makePrivate()
{
    if (!mData || !sharesData())
        return;
    const auto own = newBuffer();
    std::memcpy(own.get(), mData.get(), mCount * sizeof(uint16_t));
    mData = own;
}

void Tile::allocateData()
{
    mData = newBuffer();
}

uint16_t* Tile::requestData()
{
    if (!mData)
        allocateData();
    else
        makePrivate();
    return mData.get();
}

void Tile::zeroData()
{
    // the shared pixels are not worth copying
    if (!mData || sharesData())
        allocateData();
    std::memset(mData.get(), 0, mCount * sizeof(uint16_t));
}

uint16_t* Tile::requestZeroedData()
{
    if (!mData)
        zeroData();
    else
        makePrivate();
    return mData.get();
}

void Tile::removeData()
{
    mData.reset();
}

void Tile::copyFrom(const Tile& other)
{
    if (!other.mData) {
        removeData();
        return;
    }
    if (other.mCount == mCount) {
        mData = other.mData;
        return;
    }
    uint16_t* const own = requestData();
    std::memcpy(own, other.mData.get(), std::min(mCount, other.mCount) * sizeof(uint16_t));
}

void Tile::swap(Tile& other)
{
    std::swap(mData, other.mData);
}

bool Tile::dataTransparent() const
{
    const uint16_t* const data = mData.get();
    if (!data)
        return false;
    for (size_t i = 3; i < mCount; i += 4) {
        if (data[i] != 0)
            return false;
    }
    return true;
}

void Tile::write(kWriteStream& dst) const
{
    write(dst, mData ? compressedData(dst) : QByteArray());
}

QByteArray Tile::compressedData(kWriteStream& dst) const
{
    QByteArray bytes(int(mCount * 2), Qt::Uninitialized);
    qToLittleEndian<quint16>(mData.get(), qsizetype(mCount), bytes.data());
    return dst.compressedBlock(bytes.constData(), bytes.size());
}

void Tile::write(kWriteStream& dst, const QByteArray& compressed) const
{
    static_assert(sizeof(unsigned long) == 8, "the value count is stored in 64 bits");
    dst << static_cast<unsigned long>(mCount);
    dst << bool(mData);
    if (mData)
        dst.write(compressed.constData(), compressed.size());
}

std::shared_ptr<Tile> Tile::sRead(kReadStream& src, const Creator& creator)
{
    const bool hasData = sReadHead(src);
    const auto tile = creator(sValueCount);
    if (hasData)
        tile->readBlock(src, sReadBlock(src));
    return tile;
}

bool Tile::sReadHead(kReadStream& src)
{
    unsigned long count;
    bool hasData;
    src >> count >> hasData;
    if (count != sValueCount)
        RuntimeThrow("Invalid tile value count " + std::to_string(count));
    return hasData;
}

QByteArray Tile::sReadBlock(kReadStream& src)
{
    if (src.klFileVersion() >= sFirstCompressedVersion)
        return src.readCompressedBlock();
    const qint64 byteCount = qint64(sValueCount) * 2;
    src.checkAvailable(byteCount, 1, "tile pixels");
    QByteArray bytes(int(byteCount), Qt::Uninitialized);
    src.read(bytes.data(), byteCount);
    return bytes;
}

void Tile::sSkipBlock(kReadStream& src)
{
    const qint64 size = src.klFileVersion() >= sFirstCompressedVersion ? src.readCompressedSize()
                                                                       : qint64(sValueCount) * 2;
    src.checkAvailable(size, 1, "tile pixels");
    src.seek(src.pos() + size);
}

void Tile::readBlock(const kReadStream& src, const QByteArray& block)
{
    const qint64 byteCount = qint64(mCount) * 2;
    const QByteArray bytes =
        src.klFileVersion() >= sFirstCompressedVersion ? kReadStream::sUncompress(block) : block;
    if (bytes.size() != byteCount)
        RuntimeThrow("Invalid tile pixel block of " + std::to_string(bytes.size()) + " bytes");
    qFromLittleEndian<quint16>(bytes.constData(), qsizetype(mCount), requestData());
}

UndoTile::UndoTile(int tileX, int tileY, const std::shared_ptr<UndoableTile>& tile)
    : tileX(tileX), tileY(tileY), mTile(tile)
{
    mTile->savedForUndo = true;
    mOldValue = std::make_shared<Tile>(*mTile);
}

void UndoTile::saveForRedoAndReset()
{
    if (!mTile)
        return;
    mNewValue = std::make_shared<Tile>(*mTile);
    mTile->savedForUndo = false;
    mTile.reset();
}

TileBitmaps::TileBitmaps(const TileBitmaps& other)
    : rowCount(other.rowCount), columnCount(other.columnCount), zeroRow(other.zeroRow),
      zeroColumn(other.zeroColumn)
{
    for (const auto& column : other.columns) {
        QList<QImage> copy;
        for (const auto& bitmap : column)
            copy << SkiaHelpers::makeCopy(bitmap);
        columns << copy;
    }
}

TileBitmaps& TileBitmaps::operator=(const TileBitmaps& other)
{
    TileBitmaps copy(other);
    swap(copy);
    return *this;
}

TileBitmaps::TileBitmaps(TileBitmaps&& other) noexcept
{
    swap(other);
}

TileBitmaps& TileBitmaps::operator=(TileBitmaps&& other) noexcept
{
    TileBitmaps taken(std::move(other));
    swap(taken);
    return *this;
}

void TileBitmaps::swap(TileBitmaps& other) noexcept
{
    std::swap(rowCount, other.rowCount);
    std::swap(columnCount, other.columnCount);
    std::swap(zeroRow, other.zeroRow);
    std::swap(zeroColumn, other.zeroColumn);
    columns.swap(other.columns);
}

void TileBitmaps::clear()
{
    columns.clear();
    rowCount = 0;
    columnCount = 0;
    zeroRow = 0;
    zeroColumn = 0;
}

void TileBitmaps::write(kWriteStream& dst) const
{
    dst << rowCount << columnCount << zeroRow << zeroColumn;
    for (const auto& column : columns) {
        for (const auto& bitmap : column)
            SkiaHelpers::writeBitmap(bitmap, dst);
    }
}

void TileBitmaps::read(kReadStream& src)
{
    TileBitmaps result;
    result.rowCount = src.readCount(0, "tile bitmap row");
    // every bitmap record takes at least its two sizes; a column without rows
    // still counts a byte, so that no count builds more than the file holds
    result.columnCount =
        src.readCount(qMax<qint64>(1, qint64(result.rowCount) * 8), "tile bitmap column");
    src >> result.zeroRow >> result.zeroColumn;
    for (int c = 0; c < result.columnCount; c++) {
        QList<QImage> column;
        for (int r = 0; r < result.rowCount; r++)
            column << SkiaHelpers::readBitmap(src);
        result.columns << column;
    }
    swap(result);
}
