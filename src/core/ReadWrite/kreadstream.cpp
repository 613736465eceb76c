/*
 * Reads typed values from a device through a buffer of its own and checks sizes before allocating
 * for them. mDevicePos is where the device stands after the last read-ahead, and mPos and mEnd
 * mark the unread part of the buffer; the logical position follows from all three. Code outside
 * may move the device, which pos() notices and followDevice() acts on. Records can be skipped
 * through the future table, which must be loaded before the records that use it. Tasks and reports
 * collected while reading are handled when the stream is destroyed.
 */
#include "kreadstream.h"

#include "Boxes/boundingbox.h"
#include "Paint/brushcollectiondata.h"
#include "filefooter.h"
#include "readorigin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QThread>

#include <zlib.h>

#include <unordered_set>

#include <limits>

// Longest string and byte array a QString or QByteArray can hold here.
static constexpr qint64 sMaxStringUnits = (std::numeric_limits<int>::max() - 64) / 2;
static constexpr qint64 sMaxBytes = std::numeric_limits<int>::max() - 64;

kReadStream::kReadStream(const int version, QIODevice* device)
    : mDevice(device), mDeviceGuard(device), mSequential(device && device->isSequential()),
      mVersion(version), mBuffer(new char[sBufferSize])
{
    if (!mDevice)
        RuntimeThrow("No device to read from");
    if (!mDevice->isReadable())
        RuntimeThrow("The device is not open for reading");
    // Position and size are taken only from a device that can seek; a sequential one has its
    // position counted from 0 by what is read.
    if (!mSequential) {
        mDevicePos = mDevice->pos();
        mDeviceSize = mDevice->size();
    }
}

// The streams of this process's own bytes, on the thread that reads each.
static thread_local std::unordered_set<const kReadStream*> tOwnBytes;

bool gReadsFromThisProcess(const kReadStream& stream)
{
    return tOwnBytes.count(&stream) > 0;
}

kReadStream::kReadStream(QIODevice* device) : kReadStream(FileFooter::sCurrentVersion, device)
{
    // The set belongs to the current thread, so the stream must be used and destroyed on the
    // thread that made it.
    tOwnBytes.insert(this);
}

kReadStream::~kReadStream()
{
    // Tasks run first: they may still read, leave parts out that the report should name, or ask
    // whether these are this process's own bytes.
    runDoneTasks();
    reportLeftOut();
    tOwnBytes.erase(this);
    // Leave the device where our reading ended rather than where reading
    // ahead left it.
    if (mDeviceGuard && !mSequential && mDevice->isOpen() && mDevice->pos() == mDevicePos)
        mDevice->seek(mDevicePos - (mEnd - mPos));
}

namespace {

// reports need the GUI thread; a read on a worker logs instead
bool onGuiThread()
{
    const auto app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void kReadStream::reportLeftOut()
{
    const auto parts = takeLeftOut();
    if (parts.isEmpty())
        return;
    if (onGuiThread())
        gPrintException(false, gLeftOutText(QString(), parts), gLeftOutDetails(parts));
    else
        qCritical().noquote() << gLeftOutDetails(parts);
}

QString gLeftOutText(const QString& source, const QList<kLeftOut>& parts)
{
    QString text = source.isEmpty()
                       ? "Some parts could not be read and were left out:"
                       : "Some parts of " + source + " could not be read and were left out:";
    for (const kLeftOut& part : parts)
        text += "\n" + part.fWhat + ": " + gInnermostMessage(part.fWhy);
    return text;
}

// Gives the whole exception trail of each part, where gLeftOutText() gives just the innermost
// message.
QString gLeftOutDetails(const QList<kLeftOut>& parts)
{
    QStringList details;
    for (const kLeftOut& part : parts) {
        QString trail = "Left out " + part.fWhat + ":";
        try {
            std::rethrow_exception(part.fWhy);
        } catch (const std::exception& e) {
            trail += "\n" + gAllTextFromException(e, QString(), 0);
        } catch (...) {
            trail += "\n0) Unknown error";
        }
        details << trail;
    }
    return details.join("\n\n");
}

void kReadStream::runDoneTasks()
{
    const bool guiThread = onGuiThread();
    // Tasks may add tasks; those run too, after the others.
    for (int i = 0; i < mDoneTasks.count(); i++) {
        // A copy, because the task may append to the list and move its storage while it runs.
        const auto task = mDoneTasks.at(i);
        // The outer handler also catches what the reporting itself throws. Nothing may escape,
        // since this runs in the destructor.
        try {
            try {
                task(*this);
            } catch (const std::exception& e) {
                if (guiThread)
                    gPrintExceptionCritical(e);
                else
                    qCritical() << "A task after reading failed:" << e.what();
            }
        } catch (...) {
            qCritical() << "A task after reading failed with an unknown error";
        }
    }
    mDoneTasks.clear();
}

void kReadStream::setPath(const QString& filePath)
{
    mDir = QFileInfo(filePath).dir();
}

// With the device at 4096, mEnd at 4096 and mPos at 100, the position is 4096 - 3996 = 100. If the
// device is not where the last read left it, someone moved it and its own position counts.
qint64 kReadStream::pos() const
{
    if (!mSequential) {
        const qint64 devicePos = mDevice->pos();
        if (devicePos != mDevicePos)
            return devicePos;
    }
    return mDevicePos - (mEnd - mPos);
}

// Drops the buffered bytes when the device was moved from outside, since they no longer belong to
// its position.
void kReadStream::followDevice()
{
    if (mSequential)
        return;
    const qint64 devicePos = mDevice->pos();
    if (devicePos == mDevicePos)
        return;
    mDevicePos = devicePos;
    mPos = mEnd = 0;
}

void kReadStream::seek(const qint64 pos)
{
    if (mSequential)
        RuntimeThrow("Cannot seek on a sequential device");
    followDevice();
    // Looks at the size again before refusing, as the device may have grown.
    if (pos < 0 || pos > mDeviceSize)
        mDeviceSize = mDevice->size();
    if (pos < 0 || pos > mDeviceSize) {
        RuntimeThrow("Cannot go to position " + std::to_string(pos) + ": the data holds " +
                     std::to_string(mDeviceSize) + " bytes");
    }
    // A target inside the buffer only moves mPos: with mDevicePos 5000 and mEnd 4000 the buffer
    // covers 1000 to 5000, and going to 1200 sets mPos to 200. The buffer's very end is allowed
    // and leaves nothing unread.
    const qint64 bufferStart = mDevicePos - mEnd;
    if (pos >= bufferStart && pos <= mDevicePos) {
        mPos = pos - bufferStart;
        return;
    }
    // Emptied before the device moves, so that a failed seek cannot leave old bytes paired with a
    // new position.
    mPos = mEnd = 0;
    if (!mDevice->seek(pos)) {
        mDevicePos = mDevice->pos();
        RuntimeThrow("Could not go to position " + std::to_string(pos) + " (" +
                     mDevice->errorString() + ")");
    }
    mDevicePos = pos;
}

// For a sequential device this counts only what has arrived so far. Otherwise a position past the
// remembered size gives 0, not a negative number.
qint64 kReadStream::bytesLeft() const
{
    if (mSequential)
        return (mEnd - mPos) + mDevice->bytesAvailable();
    return qMax<qint64>(0, mDeviceSize - pos());
}

bool kReadStream::holds(const qint64 count, const qint64 itemSize) const
{
    // Divides instead of multiplying, so a huge count from damaged data cannot overflow. Items of
    // size 0 fit in any number.
    const auto fits = [&]() { return itemSize == 0 || count <= bytesLeft() / itemSize; };
    if (fits())
        return true;
    if (mSequential)
        return false;
    // The device may have grown since we looked.
    mDeviceSize = mDevice->size();
    return fits();
}

void kReadStream::checkDeviceHolds(const qint64 count, const qint64 itemSize,
                                   const char* what) const
{
    if (count < 0 || itemSize < 0) {
        RuntimeThrow("Damaged data: " + std::string(what) + " with a negative count " +
                     std::to_string(count));
    }
    if (holds(count, itemSize))
        return;
    RuntimeThrow("Damaged data: " + std::string(what) + " of " + std::to_string(count) + " x " +
                 std::to_string(itemSize) + " bytes at position " + std::to_string(pos()) +
                 ", but only " + std::to_string(bytesLeft()) + " bytes are left");
}

// Refuses a count that the remaining bytes cannot hold, before a caller reserves memory for it:
// 1000 items of at least 8 bytes need 8000 bytes left.
int kReadStream::readCount(const qint64 minBytesPerItem, const char* const what)
{
    Q_ASSERT(minBytesPerItem >= 0);
    const qint64 at = pos();
    qint32 count;
    read(&count, sizeof(count));
    if (count >= 0 && holds(count, minBytesPerItem))
        return count;
    std::string message = "Invalid " + std::string(what) + " count " + std::to_string(count) +
                          " at position " + std::to_string(at);
    if (count >= 0) {
        message += ": " + std::to_string(minBytesPerItem) + " bytes or more each, but only " +
                   std::to_string(bytesLeft()) + " bytes are left";
    }
    RuntimeThrow(message);
}

// Copies out all that is buffered, then reads the rest. The size must be at least the number of
// buffered bytes, since the first copy does not compare the two.
void kReadStream::readLarge(void* data, const qint64 size)
{
    if (size < 0)
        RuntimeThrow("Negative read size " + std::to_string(size));
    char* dst = static_cast<char*>(data);
    const qint64 buffered = mEnd - mPos;
    std::memcpy(dst, mBuffer.get() + mPos, size_t(buffered));
    mPos = mEnd;
    const qint64 left = size - buffered;
    // A rest of a whole buffer or more goes straight to the destination, which saves a second
    // copy; a smaller one refills the buffer so that later reads profit.
    if (left >= sBufferSize) {
        const qint64 got = readFromDevice(dst + buffered, left);
        if (got != left)
            throwEndOfData(size, buffered + got);
        return;
    }
    refill();
    if (mEnd < left) {
        const qint64 got = mEnd;
        // Counts the short data as consumed, because throwEndOfData() subtracts the bytes it got
        // from pos() to name where the read began.
        mPos = mEnd;
        throwEndOfData(size, buffered + got);
    }
    std::memcpy(dst + buffered, mBuffer.get(), size_t(left));
    mPos = left;
}

// Discards whatever is still unread, so the buffer must be used up before the call.
void kReadStream::refill()
{
    mPos = mEnd = 0;
    mEnd = readFromDevice(mBuffer.get(), sBufferSize);
}

qint64 kReadStream::readFromDevice(char* data, const qint64 size)
{
    qint64 done = 0;
    // A device may return less than asked without being at its end, so reading goes on until
    // nothing more comes. mDevicePos advances with each part and stays true even when a later one
    // fails.
    while (done < size) {
        const qint64 got = mDevice->read(data + done, size - done);
        if (got < 0) {
            RuntimeThrow("Could not read from the device at position " +
                         std::to_string(mDevicePos) + " (" + mDevice->errorString() + ")");
        }
        if (got == 0)
            break;
        done += got;
        mDevicePos += got;
    }
    return done;
}

void kReadStream::throwEndOfData(const qint64 size, const qint64 got) const
{
    RuntimeThrow("Unexpected end of data: " + std::to_string(size) + " bytes needed at position " +
                 std::to_string(pos() - got) + ", only " + std::to_string(got) + " left");
}

kReadStream& kReadStream::operator>>(QRectF& val)
{
    double data[4];
    read(data, sizeof(data));
    val = {data[0], data[1], data[2], data[3]};
    return *this;
}

kReadStream& kReadStream::operator>>(QMatrix& val)
{
    double data[6];
    read(data, sizeof(data));
    val = QMatrix(data[0], data[1], data[2], data[3], data[4], data[5]);
    return *this;
}

kReadStream& kReadStream::operator>>(QColor& val)
{
    char data[sizeof(QColor)];
    read(data, sizeof(data));
    // The colour model is taken from the first four bytes and checked before val is touched, so a
    // damaged colour leaves val as it was.
    qint32 spec;
    std::memcpy(&spec, data, sizeof(spec));
    // A colour model Qt does not know would make every use of the colour undefined.
    if (spec < QColor::Invalid || spec > QColor::ExtendedRgb) {
        RuntimeThrow("Damaged colour: unknown colour model " + std::to_string(spec));
    }
    std::memcpy(static_cast<void*>(&val), data, sizeof(QColor));
    return *this;
}

// The count is in UTF-16 units of two bytes each, and 0 gives a null string. Both limits are
// checked before the string is allocated.
kReadStream& kReadStream::operator>>(QString& val)
{
    quint32 count;
    read(&count, sizeof(count));
    if (count == 0) {
        val = QString();
        return *this;
    }
    if (count > sMaxStringUnits) {
        RuntimeThrow("Damaged data: a string of " + std::to_string(count) +
                     " characters is longer than any string can be");
    }
    checkAvailable(count, 2, "string");
    QString str(int(count), Qt::Uninitialized);
    read(str.data(), qint64(count) * 2);
    // A leading byte-order mark is dropped, a swapped one swaps the units.
    const ushort first = str.at(0).unicode();
    if (first == QChar::ByteOrderMark || first == QChar::ByteOrderSwapped) {
        str = QString::fromUtf16(str.utf16(), str.size());
    }
    val = str;
    return *this;
}

kReadStream& kReadStream::operator>>(QByteArray& val)
{
    qint32 size;
    read(&size, sizeof(size));
    if (size < 0)
        RuntimeThrow("Damaged data: a byte array of negative size " + std::to_string(size));
    if (size > sMaxBytes)
        RuntimeThrow("Damaged data: a byte array of " + std::to_string(size) + " bytes");
    // Checked before allocating, so a damaged size cannot claim memory for data that is not there.
    checkAvailable(size, 1, "byte array");
    QByteArray bytes(size, Qt::Uninitialized);
    read(bytes.data(), size);
    val = bytes;
    return *this;
}

kReadStream& kReadStream::operator>>(SimpleBrushWrapper*& brush)
{
    QString collectionName;
    QString brushName;
    *this >> collectionName >> brushName;
    // Two empty names stand for no brush.
    if (collectionName.isEmpty() && brushName.isEmpty())
        brush = nullptr;
    else
        brush = BrushCollectionData::sFindBrush(collectionName, brushName);
    return *this;
}

// Inflates a qCompress block: a big-endian 32-bit length, then a zlib stream.
// The stated length is trusted only as an upper bound; memory grows with what
// actually comes out.
// dataSize is at least the 4 bytes of the length header.
static QByteArray gUncompress(const char* const data, const int dataSize)
{
    const auto header = reinterpret_cast<const uchar*>(data);
    // The bytes 0, 0, 1, 0 give 256.
    const quint32 expected = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) |
                             (quint32(header[2]) << 8) | quint32(header[3]);
    // A bare header is complete only if it announces no data.
    if (dataSize == 4) {
        if (expected == 0)
            return QByteArray();
        RuntimeThrow("Damaged compressed block: no data for " + std::to_string(expected) +
                     " bytes");
    }
    if (expected > sMaxBytes) {
        RuntimeThrow("Damaged compressed block: " + std::to_string(expected) +
                     " bytes are more than a block can hold");
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        RuntimeThrow("Could not start decompressing");
    // Frees zlib's state on every way out from here, the exceptions included.
    const auto guard = qScopeGuard([&zs]() { inflateEnd(&zs); });
    zs.next_in = const_cast<Bytef*>(header + 4);
    zs.avail_in = uInt(dataSize - 4);

    // One byte beyond the stated length shows a block that is longer.
    const qint64 limit = qint64(expected) + 1;
    QByteArray out;
    // Starts at four times the block's size, but at least 64 KB and at most the limit: a 100 KB
    // block that claims 10 MB begins with 400 KB.
    out.resize(int(qMin<qint64>(limit, qMax<qint64>(64 * 1024, 4 * qint64(dataSize)))));
    qint64 produced = 0;
    while (true) {
        // Set again in each round because growing the array may move its storage.
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = uInt(out.size() - produced);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (ret == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only says that no progress was possible; the checks below find out whether
        // output space or input ran out.
        if (ret != Z_OK && ret != Z_BUF_ERROR) {
            RuntimeThrow("Damaged compressed block: " + std::string(zs.msg ? zs.msg : "bad data"));
        }
        if (produced > expected)
            break;
        // A full output is looked at before the used-up input, as zlib may still hold output after
        // taking the last input byte. The array can always grow here: at the limit, produced would
        // exceed expected and the loop would have ended.
        if (zs.avail_out == 0) {
            out.resize(int(qMin<qint64>(limit, 2 * qint64(out.size()))));
        } else if (zs.avail_in == 0) {
            RuntimeThrow("Damaged compressed block: the data ends early");
        } else if (ret == Z_BUF_ERROR) {
            RuntimeThrow("Damaged compressed block: decompression is stuck");
        }
    }
    // Catches both a stream that ended early and one that went past its stated length.
    if (produced != expected) {
        RuntimeThrow("Damaged compressed block: it holds " +
                     std::string(produced > expected ? "more than " : "") +
                     std::to_string(produced) + " bytes, its header says " +
                     std::to_string(expected));
    }
    out.resize(int(produced));
    return out;
}

// Reads the block into a scratch buffer that is kept between calls and only grows, so a run of
// blocks does not allocate each time.
QByteArray kReadStream::readCompressed()
{
    const qint32 size = readCompressedSize();
    if (mCompressed.size() < size_t(size))
        mCompressed.resize(size_t(size));
    read(mCompressed.data(), size);
    return gUncompress(mCompressed.data(), size);
}

// Leaves the block compressed, header included, so that the caller can pass it to sUncompress()
// later without needing the stream.
QByteArray kReadStream::readCompressedBlock()
{
    const qint32 size = readCompressedSize();
    QByteArray block(size, Qt::Uninitialized);
    read(block.data(), size);
    return block;
}

QByteArray kReadStream::sUncompress(const QByteArray& block)
{
    Q_ASSERT(block.size() >= 4);
    return gUncompress(block.constData(), block.size());
}

qint32 kReadStream::readCompressedSize()
{
    qint32 size;
    read(&size, sizeof(size));
    if (size < 0) {
        RuntimeThrow("Damaged compressed block: negative size " + std::to_string(size));
    }
    // Refused before reading: an empty block would be read into no storage.
    if (size < 4) {
        RuntimeThrow("Damaged compressed block: " + std::to_string(size) +
                     " bytes are shorter than its header");
    }
    checkAvailable(size, 1, "compressed block");
    return size;
}

QString kReadStream::readFilePath()
{
    QString path;
    *this >> path;
    // Older files stored the path alone.
    if (mVersion <= 20)
        return path;
    QString relative;
    *this >> relative;
    if (path.isEmpty() || relative.isEmpty())
        return path;
    // The relative path is resolved against the folder from setPath(), which must be called
    // before. It wins over the absolute path if the file exists there, so a project moved together
    // with its files still finds them.
    const QFileInfo found(mDir.absoluteFilePath(relative));
    if (found.exists())
        return found.absoluteFilePath();
    return path;
}

void kReadStream::addReadBox(const int writeId, BoundingBox* const box)
{
    mReadBoxes[writeId] = box;
}

// Gives null for an id that was never added.
BoundingBox* kReadStream::getBoxByReadId(const int writeId) const
{
    return mReadBoxes.value(writeId).data();
}

void kReadStream::addReadStreamDoneTask(const std::function<void(kReadStream&)>& task)
{
    mDoneTasks.append(task);
}

void kReadStream::readCheckpoint(const QString& message)
{
    followDevice();
    // Taken before reading, since the stored number is the position of the number itself: at
    // position 1200 it must be 1200. A mismatch means that some earlier record was read with the
    // wrong length.
    const qint64 at = pos();
    qint64 stored;
    read(&stored, sizeof(stored));
    if (stored != at) {
        RuntimeThrow("The QIODevice::pos '" + std::to_string(at) +
                     "' does not match the written QIODevice::pos '" + std::to_string(stored) +
                     "'.\n" + message);
    }
}

void kReadStream::readFutureTable()
{
    followDevice();
    mFutureTable.read(*this);
}

kFuturePos kReadStream::readFuturePos()
{
    return mFutureTable.next();
}

void kReadStream::seek(const kFuturePos& pos)
{
    if (!pos.isAssigned()) {
        RuntimeThrow("Cannot skip the record: its end was never recorded");
    }
    // The move comes first: if it fails, the table is not advanced either.
    seek(pos.fPos);
    mFutureTable.skipTo(pos);
}

// The table at the end of the size bytes first, then the reader from the start.
static void readTabled(kReadStream& stream, const qint64 size,
                       const std::function<void(kReadStream&)>& reader)
{
    // The entry count is the last int of the data. Data shorter than that gives a negative
    // position, which seek() refuses.
    stream.seek(size - qint64(sizeof(int)));
    stream.readFutureTable();
    stream.seek(0);
    reader(stream);
}

// This process's own bytes, such as the clipboard's.
void kReadStream::sReadTabled(const QByteArray& data,
                              const std::function<void(kReadStream&)>& reader)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // This constructor assumes the current format version and marks the bytes as this process's
    // own. The stream is declared after the buffer and so destroyed before it, which its
    // destructor needs in order to reposition the device.
    kReadStream stream(&buffer);
    readTabled(stream, data.size(), reader);
}

void kReadStream::sReadTabled(int version, const QByteArray& data,
                              const std::function<void(kReadStream&)>& reader)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Bytes read with an explicit version are not marked as this process's own.
    kReadStream stream(version, &buffer);
    readTabled(stream, data.size(), reader);
}
