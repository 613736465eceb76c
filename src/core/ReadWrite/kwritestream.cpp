#include "kwritestream.h"

#include "Paint/simplebrushwrapper.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

static_assert(sizeof(int) == 4 && sizeof(unsigned long) == 8 && sizeof(double) == 8,
              "the file format needs 32-bit int and 64-bit long and double");
static_assert(sizeof(QColor) == 16, "a colour is stored as the 16-byte image of QColor");

kWriteStream::kWriteStream(QIODevice* device)
    : mDevice(device), mSequential(device && device->isSequential()), mBuffer(new char[sBufferSize])
{
    if (!mDevice)
        RuntimeThrow("No device to write to");
    if (!mDevice->isWritable())
        RuntimeThrow("The device is not open for writing");
    mDevicePos = mSequential ? 0 : mDevice->pos();
}

kWriteStream::~kWriteStream()
{
    try {
        flushBuffer();
    } catch (const std::exception& e) {
        // Nothing can be thrown from here; callers that must know call flush().
        qCritical() << "kWriteStream lost its last bytes:" << e.what();
    }
}

void kWriteStream::setPath(const QString& filePath)
{
    mDir = QFileInfo(filePath).dir();
}

qint64 kWriteStream::pos() const
{
    if (mLimit == 0 && !mSequential)
        return mDevice->pos();
    return mDevicePos + mFill;
}

void kWriteStream::flush()
{
    flushBuffer();
    mLimit = 0;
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
    if (mFill == 0)
        return;
    const qint64 fill = mFill;
    mFill = 0;
    writeToDevice(mBuffer.get(), fill);
}

void kWriteStream::writeLarge(const void* data, const qint64 size)
{
    if (size < 0)
        RuntimeThrow("Negative write size " + std::to_string(size));
    if (mLimit == 0) {
        // First write since construction or flush(): the caller may have moved
        // the device meanwhile.
        if (!mSequential)
            mDevicePos = mDevice->pos();
        mLimit = sBufferSize;
        if (size <= mLimit - mFill)
            return write(data, size);
    }
    flushBuffer();
    if (size >= sBufferSize) {
        writeToDevice(static_cast<const char*>(data), size);
    } else {
        std::memcpy(mBuffer.get(), data, size_t(size));
        mFill = size;
    }
}

void kWriteStream::writeToDevice(const char* data, const qint64 size)
{
    if (!mSequential && mDevice->pos() != mDevicePos) {
        RuntimeThrow("The device was moved from " + std::to_string(mDevicePos) + " to " +
                     std::to_string(mDevice->pos()) +
                     " while the stream still held data; flush the stream first");
    }
    const qint64 written = mDevice->write(data, size);
    if (written > 0)
        mDevicePos += written;
    if (written != size) {
        RuntimeThrow("Could not write to the device: " + std::to_string(qMax(written, 0LL)) +
                     " of " + std::to_string(size) + " bytes written (" + mDevice->errorString() +
                     ")");
    }
}

kWriteStream& kWriteStream::operator<<(const bool val)
{
    const char byte = val ? 1 : 0;
    write(&byte, 1);
    return *this;
}

kWriteStream& kWriteStream::operator<<(const iValueRange& val)
{
    const qint32 data[2] = {val.min, val.max};
    write(data, sizeof(data));
    return *this;
}

kWriteStream& kWriteStream::operator<<(const QPointF& val)
{
    const double data[2] = {val.x(), val.y()};
    write(data, sizeof(data));
    return *this;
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

kWriteStream& kWriteStream::operator<<(const QColor& val)
{
    // The colour's own memory image: specification, alpha and four fields.
    // The trailing padding is zeroed so that equal colours give equal bytes.
    char data[sizeof(QColor)];
    std::memcpy(data, static_cast<const void*>(&val), sizeof(QColor));
    data[14] = data[15] = 0;
    write(data, sizeof(data));
    return *this;
}

kWriteStream& kWriteStream::operator<<(const QString& val)
{
    const quint32 count = quint32(val.size());
    write(&count, sizeof(count));
    if (count > 0)
        write(val.utf16(), qint64(count) * 2);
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

kWriteStream& kWriteStream::operator<<(const SimpleBrushWrapper* brush)
{
    if (brush) {
        *this << brush->getCollectionName() << brush->getBrushName();
    } else {
        *this << QString() << QString();
    }
    return *this;
}

qint64 kWriteStream::writeCompressed(const void* data, const qint64 size)
{
    if (size < 0 || size > std::numeric_limits<int>::max()) {
        RuntimeThrow("Cannot compress a block of " + std::to_string(size) + " bytes");
    }
    const QByteArray compressed =
        qCompress(static_cast<const uchar*>(data), static_cast<int>(size), -1);
    if (compressed.isEmpty() && size > 0) {
        RuntimeThrow("Could not compress a block of " + std::to_string(size) + " bytes");
    }
    *this << compressed;
    return compressed.size();
}

void kWriteStream::writeFilePath(const QString& path)
{
    *this << path << mDir.relativeFilePath(path);
}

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

void kWriteStream::writeCheckpoint()
{
    const qint64 at = pos();
    write(&at, sizeof(at));
}

kWriteStream::FuturePosId kWriteStream::planFuturePos()
{
    return mFutureTable.plan();
}

void kWriteStream::assignFuturePos(const FuturePosId id)
{
    mFutureTable.assign(id, pos());
}

void kWriteStream::writeFutureTable()
{
    mFutureTable.write(*this);
    flush();
}
