/*
 * Buffers values in memory and passes them to a QIODevice in blocks, without type tags, so a
 * reader must ask for them in the same order. Bytes gather between mBufferStart and mCur; what
 * does not fit goes through writeLarge, which empties the buffer by way of flushBuffer and
 * writeToDevice. While mLimit equals mBufferStart the stream holds nothing, and its next write
 * takes up the device's own position. Future positions are planned, then assigned, then written as
 * a table.
 */
#include "kwritestream.h"

#include "Paint/simplebrushwrapper.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <zlib.h>

static_assert(sizeof(int) == 4 && sizeof(unsigned long) == 8 && sizeof(double) == 8,
              "the file format needs 32-bit int and 64-bit long and double");
static_assert(sizeof(QColor) == 16, "a colour is stored as the 16-byte image of QColor");

// The initialisers run before the body rejects a null device, hence the test in mSequential. With
// mLimit at mBufferStart there is no room yet, which sends the first write to writeLarge.
kWriteStream::kWriteStream(QIODevice* device, const int version)
    : mDevice(device), mDeviceGuard(device), mSequential(device && device->isSequential()),
      mBuffer(new char[sFirstBufferSize]), mBufferStart(mBuffer.get()), mCur(mBufferStart),
      mLimit(mBufferStart), mVersion(version)
{
    if (!mDevice)
        RuntimeThrow("No device to write to");
    if (!mDevice->isWritable())
        RuntimeThrow("The device is not open for writing");
    mDevicePos = mSequential ? 0 : mDevice->pos();
    // Writers often close the device right after their last value.
    mCloseConnection =
        QObject::connect(mDevice, &QIODevice::aboutToClose, [this]() { flushLogged(); });
}

kWriteStream::~kWriteStream()
{
    // Cut first, so that a later close of the device cannot call into a destroyed stream.
    QObject::disconnect(mCloseConnection);
    if (mDeflater)
        deflateEnd(mDeflater.get());
    if (mDeviceGuard && mDevice->isOpen())
        flushLogged();
    else if (mCur != mBufferStart)
        qCritical() << "kWriteStream lost" << (mCur - mBufferStart)
                    << "bytes: the device went away before them";
}

void kWriteStream::flushLogged() noexcept
{
    try {
        flush();
    } catch (const std::exception& e) {
        // Nothing can be thrown from here; callers that must know call flush().
        qCritical() << "kWriteStream lost its last bytes:" << e.what();
    } catch (...) {
        qCritical() << "kWriteStream lost its last bytes";
    }
}

void kWriteStream::setPath(const QString& filePath)
{
    mDir = QFileInfo(filePath).dir();
}

qint64 kWriteStream::syncedPos() const
{
    // Until the next write the device's own position is the truth.
    return mSequential ? mDevicePos + (mCur - mBufferStart) : mDevice->pos();
}

void kWriteStream::flush()
{
    flushBuffer();
    // Leaves no room on purpose: the next write lands in writeLarge, which reads the device's
    // position anew, so the caller may move the device after a flush.
    mLimit = mBufferStart;
    // Files keep small writes in a buffer of their own, whose failure would
    // otherwise show only when the file is closed.
    if (const auto file = qobject_cast<QFileDevice*>(mDevice)) {
        if (!file->flush()) {
            RuntimeThrow("Could not write to '" + file->fileName() + "' (" + file->errorString() +
                         ")");
        }
    }
}

void kWriteStream::flushBuffer()
{
    const qint64 fill = mCur - mBufferStart;
    if (fill == 0)
        return;
    // Reset before writing: if the device fails, these bytes are dropped and the destructor does
    // not send them again.
    mCur = mBufferStart;
    writeToDevice(mBufferStart, fill);
}

void kWriteStream::writeLarge(const void* data, const qint64 size)
{
    if (size < 0)
        RuntimeThrow("Negative write size " + std::to_string(size));
    if (mLimit == mBufferStart) {
        // First write since construction or flush(): the caller may have moved
        // the device meanwhile.
        if (!mSequential)
            mDevicePos = mDevice->pos();
        mLimit = mBufferStart + mBufferSize;
        if (size <= mLimit - mCur)
            return write(data, size);
    }
    // data that no longer fits after more: a long stream, worth larger blocks
    const bool filled = mCur != mBufferStart;
    // Earlier bytes must reach the device before these, and growBuffer needs an empty buffer.
    flushBuffer();
    if (filled)
        growBuffer();
    // Compared with the size after growing: if the buffer just went from 4096 to 8192 bytes, a
    // 5000-byte write is still buffered.
    if (size >= mBufferSize) {
        writeToDevice(static_cast<const char*>(data), size);
    } else {
        std::memcpy(mBufferStart, data, size_t(size));
        mCur = mBufferStart + size;
    }
}

// Doubles the buffer up to sMaxBufferSize. Its contents are not copied, so it must be empty, and
// the three pointers are set anew because they point into the freed block.
void kWriteStream::growBuffer()
{
    Q_ASSERT(mCur == mBufferStart);
    if (mBufferSize >= sMaxBufferSize)
        return;
    mBufferSize = qMin(2 * mBufferSize, sMaxBufferSize);
    mBuffer.reset(new char[size_t(mBufferSize)]);
    mBufferStart = mBuffer.get();
    mCur = mBufferStart;
    mLimit = mBufferStart + mBufferSize;
}

// The device writes at its current position, so buffered bytes would land in the wrong place if it
// had been moved since the last write.
void kWriteStream::writeToDevice(const char* data, const qint64 size)
{
    if (!mSequential && mDevice->pos() != mDevicePos) {
        RuntimeThrow("The device was moved from " + std::to_string(mDevicePos) + " to " +
                     std::to_string(mDevice->pos()) +
                     " while the stream still held data; flush the stream first");
    }
    const qint64 written = mDevice->write(data, size);
    // A partial write counts too: 30 of 100 bytes move mDevicePos by 30 before the error is
    // thrown, which keeps it in step with the device.
    if (written > 0)
        mDevicePos += written;
    if (written != size) {
        RuntimeThrow("Could not write to the device: " + std::to_string(qMax(written, 0LL)) +
                     " of " + std::to_string(size) + " bytes written (" + mDevice->errorString() +
                     ")");
    }
}

kWriteStream& kWriteStream::operator<<(const QRectF& val)
{
    const double data[4] = {val.x(), val.y(), val.width(), val.height()};
    write(data, sizeof(data));
    return *this;
}

kWriteStream& kWriteStream::operator<<(const QMatrix& val)
{
    const double data[6] = {val.m11(), val.m12(), val.m21(), val.m22(), val.dx(), val.dy()};
    write(data, sizeof(data));
    return *this;
}

kWriteStream& kWriteStream::operator<<(const QString& val)
{
    // The reader takes a leading U+FEFF or U+FFFE for a byte-order mark: a string that starts
    // with one goes behind a mark of its own, which the reader drops, so that it comes back
    // whole.
    const QChar first = val.isEmpty() ? QChar() : val.at(0);
    const bool marked = first == QChar::ByteOrderMark || first == QChar::ByteOrderSwapped;
    // Counts UTF-16 units, the added mark included: a three-unit string starting with U+FEFF
    // stores 4, the mark, then its own 6 bytes. Null and empty strings both store 0.
    const quint32 count = quint32(val.size()) + (marked ? 1 : 0);
    write(&count, sizeof(count));
    if (marked) {
        const ushort mark = QChar::ByteOrderMark;
        write(&mark, sizeof(mark));
    }
    if (!val.isEmpty())
        write(val.utf16(), qint64(val.size()) * 2);
    return *this;
}

kWriteStream& kWriteStream::operator<<(const QByteArray& val)
{
    const qint32 size = val.size();
    write(&size, sizeof(size));
    if (size > 0)
        write(val.constData(), size);
    return *this;
}

// A null brush becomes two empty names, so the record holds two strings either way.
kWriteStream& kWriteStream::operator<<(const SimpleBrushWrapper* brush)
{
    if (brush) {
        *this << brush->getCollectionName() << brush->getBrushName();
    } else {
        *this << QString() << QString();
    }
    return *this;
}

// Returns the block's size without the 4-byte size field in front, so empty data gives 4.
qint64 kWriteStream::writeCompressed(const void* data, const qint64 size)
{
    const QByteArray block = compressedBlock(data, size);
    write(block.constData(), block.size());
    return block.size() - qint64(sizeof(qint32));
}

QByteArray kWriteStream::compressedBlock(const void* data, const qint64 size)
{
    if (size < 0 || size > std::numeric_limits<int>::max()) {
        RuntimeThrow("Cannot compress a block of " + std::to_string(size) + " bytes");
    }
    // The stored size, then the layout of qCompress at the default level: the big-endian
    // length, then one zlib stream; an empty block is the length alone.
    const auto stored = [](const uchar* const bytes, const qint32 count) {
        QByteArray block(int(sizeof(count)) + count, Qt::Uninitialized);
        std::memcpy(block.data(), &count, sizeof(count));
        std::memcpy(block.data() + sizeof(count), bytes, size_t(count));
        return block;
    };
    if (size == 0) {
        const uchar none[4] = {};
        return stored(none, 4);
    }
    // The deflate state is kept between blocks; the reset forgets the last block and sets
    // total_out back to 0 without allocating again.
    if (mDeflater) {
        deflateReset(mDeflater.get());
    } else {
        mDeflater.reset(new z_stream{});
        if (deflateInit(mDeflater.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
            // Otherwise the destructor and the next block would use a state that was never set up.
            mDeflater.reset();
            RuntimeThrow("Could not start compressing");
        }
    }
    z_stream& zs = *mDeflater;
    // Room for the worst case, so that one deflate call with Z_FINISH can end the stream; the 4
    // extra bytes hold the length.
    const uLong bound = deflateBound(&zs, uLong(size));
    mCompressed.resize(4 + bound);
    uchar* const out = reinterpret_cast<uchar*>(mCompressed.data());
    // Most significant byte first: a size of 300 gives 0, 0, 1, 44.
    out[0] = uchar(size >> 24);
    out[1] = uchar(size >> 16);
    out[2] = uchar(size >> 8);
    out[3] = uchar(size);
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = uInt(size);
    zs.next_out = out + 4;
    zs.avail_out = uInt(bound);
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        RuntimeThrow("Could not compress a block of " + std::to_string(size) + " bytes");
    }
    return stored(out, qint32(4 + zs.total_out));
}

// The relative form depends on setPath, so call that first: with the directory /a/b, the path
// /a/img/c.png is also stored as ../img/c.png.
void kWriteStream::writeFilePath(const QString& path)
{
    *this << path << mDir.relativeFilePath(path);
}

// The size is returned but not stored, so the caller must record it if the reader needs it. It is
// taken once: 2500 bytes go out as 1024, 1024 and 452, and a file that shrinks meanwhile raises an
// error.
qint64 kWriteStream::writeFile(QFile* file)
{
    if (!file)
        RuntimeThrow("No file to write");
    if (!file->open(QIODevice::ReadOnly))
        RuntimeThrow("Could not open file");
    const qint64 size = file->size();
    char chunk[1024];
    qint64 left = size;
    while (left > 0) {
        const qint64 chunkSize = qMin<qint64>(left, sizeof(chunk));
        if (file->read(chunk, chunkSize) != chunkSize) {
            const QString error = file->errorString();
            file->close();
            RuntimeThrow("Could not read " + std::to_string(size) + " bytes from '" +
                         file->fileName() + "' (" + error + ")");
        }
        write(chunk, chunkSize);
        left -= chunkSize;
    }
    file->close();
    return size;
}

// Stores where the checkpoint itself starts: at position 100 it writes 100 and leaves the stream
// at 108.
void kWriteStream::writeCheckpoint()
{
    const qint64 at = pos();
    write(&at, sizeof(at));
}

kWriteStream::FuturePosId kWriteStream::planFuturePos()
{
    return mFutureTable.plan();
}

// Records the position of the next byte to be written, so call it right after the end of the
// record the id was planned for.
void kWriteStream::assignFuturePos(const FuturePosId id)
{
    mFutureTable.assign(id, pos());
}

// Call it after the last assignment, as entries are written as they stand. The flush makes a
// failed write throw here, where the destructor could just log it.
void kWriteStream::writeFutureTable()
{
    mFutureTable.write(*this);
    flush();
}

QByteArray kWriteStream::sWriteTabled(const std::function<void(kWriteStream&)>& writer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        kWriteStream stream(&buffer);
        writer(stream);
        stream.writeFutureTable();
    }
    return buffer.data();
}
