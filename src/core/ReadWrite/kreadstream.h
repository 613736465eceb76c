#ifndef KREADSTREAM_H
#define KREADSTREAM_H

#include "exceptions.h"
#include "framerange.h"
#include "kfuturepos.h"
#include "kreadfuturetable.h"
#include "leftout.h"
#include "runtimeidtowriteid.h"

#include <QColor>
#include <QDir>
#include <QList>
#include <QMap>
#include <QMatrix>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class BoundingBox;
class QIODevice;
class SimpleBrushWrapper;

// Reads back what kWriteStream wrote, for data of a given format version.
//
// The stream reads ahead from the device into a buffer of its own, so while
// it reads it owns the device's position: move it only through seek(). Its
// checkpoints, future positions and seek() notice when the caller moved the
// device in between and go on from there; on destruction the device is put
// back at the stream's position.
//
// Data from outside is never trusted: a value that the device cannot hold to
// its end, and any count or size larger than what is left, fail with an
// error before anything is allocated or sought.
class kReadStream
{
public:
    kReadStream(const int version, QIODevice* device);
    // For data of the running program's own version (the clipboard).
    explicit kReadStream(QIODevice* device);
    kReadStream(const kReadStream&) = delete;
    kReadStream& operator=(const kReadStream&) = delete;
    // Runs the done tasks in registration order.
    ~kReadStream();

    int klFileVersion() const { return mVersion; }
    // Relative file paths are resolved against the directory of this file.
    void setPath(const QString& filePath);

    QIODevice* device() const { return mDevice; }
    // Position of the next byte read.
    qint64 pos() const;
    void seek(const qint64 pos);
    // Bytes between the stream's position and the end of the device.
    qint64 bytesLeft() const;
    // Fails unless count items of itemSize bytes each can lie in what is left;
    // `what` names them in the message. Use it before allocating for a count
    // read from the stream.
    void checkAvailable(const qint64 count, const qint64 itemSize, const char* what) const
    {
        // Most counts fit in what is already buffered.
        if (count >= 0 && count <= INT_MAX && itemSize >= 0 && itemSize <= INT_MAX &&
            count * itemSize <= mEnd - mPos)
            return;
        checkDeviceHolds(count, itemSize, what);
    }

    // Reads a count of items that each take at least minBytesPerItem of what
    // follows. A negative count, or more items than the bytes left can hold, fails
    // before anything is allocated: "Invalid <what> count <n> at position <p>".
    int readCount(const qint64 minBytesPerItem, const char* what);

    void read(void* data, const qint64 size)
    {
        // Locals, so that nothing is re-read after the copy.
        const qint64 pos = mPos;
        if (size <= mEnd - pos && size >= 0) {
            std::memcpy(data, mBuffer.get() + pos, size_t(size));
            mPos = pos + size;
        } else {
            readLarge(data, size);
        }
    }

    kReadStream& operator>>(bool& val)
    {
        char byte;
        read(&byte, 1);
        val = byte != 0;
        return *this;
    }
    kReadStream& operator>>(int& val) { return readValue(val); }
    kReadStream& operator>>(unsigned int& val) { return readValue(val); }
    kReadStream& operator>>(unsigned long& val) { return readValue(val); }
    kReadStream& operator>>(double& val) { return readValue(val); }
    kReadStream& operator>>(iValueRange& val)
    {
        qint32 data[2];
        read(data, sizeof(data));
        val = {data[0], data[1]};
        return *this;
    }
    kReadStream& operator>>(QPointF& val)
    {
        double data[2];
        read(data, sizeof(data));
        val = {data[0], data[1]};
        return *this;
    }
    kReadStream& operator>>(QRectF& val);
    kReadStream& operator>>(QMatrix& val);
    kReadStream& operator>>(QColor& val);
    kReadStream& operator>>(QString& val);
    kReadStream& operator>>(QByteArray& val);
    // Null when no loaded brush has the stored names.
    kReadStream& operator>>(SimpleBrushWrapper*& brush);

    QByteArray readCompressed();
    // The size of the next stored compressed block, checked as readCompressed checks it; the
    // stream stands at the block's bytes.
    qint32 readCompressedSize();
    // The next stored block as it is, still compressed, and what readCompressed makes of one.
    QByteArray readCompressedBlock();
    static QByteArray sUncompress(const QByteArray& block);
    // The stored path, or the file found at its relative form beside the
    // stream's directory; an empty stored path stays empty.
    QString readFilePath();

    void addReadBox(const int writeId, BoundingBox* const box);
    BoundingBox* getBoxByReadId(const int writeId) const;

    // Called with the stream when it is destroyed, once every record exists.
    // A failure of a task is reported and the remaining tasks still run.
    void addReadStreamDoneTask(const std::function<void(kReadStream&)>& task);
    // a failed read must not finish what it left half built
    void clearDoneTasks() { mDoneTasks.clear(); }
    // Runs the done tasks now, so that what they leave out is told with the rest of the
    // read; the stream's end runs those added later.
    void runDoneTasks();

    // Fails when the reader is not where the writer was; `message` says what
    // was being read.
    void readCheckpoint(const QString& message);
    // Reads the table of future positions; the stream must stand at its count.
    void readFutureTable();
    // Reads what kWriteStream::sWriteTabled wrote; the stream's done tasks run
    // before this returns.
    static void sReadTabled(const QByteArray& data,
                            const std::function<void(kReadStream&)>& reader);
    static void sReadTabled(int version, const QByteArray& data,
                            const std::function<void(kReadStream&)>& reader);
    kFuturePos readFuturePos();
    // Skips to the end of the record the entry was planned for.
    void seek(const kFuturePos& pos);

    // Entries skipped because their records failed; the read goes on without them, so
    // what it made is not all the data held. Those not taken by the stream's owner are
    // reported when the stream ends.
    void addLeftOut(const QString& what, const std::exception_ptr& why)
    {
        mLeftOut.append({what, why});
    }
    QList<kLeftOut> takeLeftOut() { return std::exchange(mLeftOut, {}); }

    // The widget ids of the tree views, registered while their state is read.
    RuntimeIdToWriteId& widgetIds() { return mWidgetIds; }
    const RuntimeIdToWriteId& widgetIds() const { return mWidgetIds; }

private:
    static constexpr qint64 sBufferSize = 64 * 1024;

    template <typename T> kReadStream& readValue(T& val)
    {
        read(&val, sizeof(T));
        return *this;
    }
    void checkDeviceHolds(const qint64 count, const qint64 itemSize, const char* what) const;
    // whether count items of itemSize bytes fit in what is left, asking the device
    // again when they do not fit in what it had
    bool holds(const qint64 count, const qint64 itemSize) const;
    void readLarge(void* data, const qint64 size);
    // Reads from the device until size bytes arrived or it has no more.
    qint64 readFromDevice(char* data, const qint64 size);
    void refill();
    // Drops the buffer when the caller moved the device since our last read.
    void followDevice();
    [[noreturn]] void throwEndOfData(const qint64 size, const qint64 got) const;
    void reportLeftOut();

    QIODevice* const mDevice;
    // Whether the device still exists when the stream ends.
    const QPointer<QIODevice> mDeviceGuard;
    const bool mSequential;
    const int mVersion;
    // Where the device stands after our last read from it.
    qint64 mDevicePos = 0;
    mutable qint64 mDeviceSize = 0;
    std::unique_ptr<char[]> mBuffer;
    qint64 mPos = 0;
    qint64 mEnd = 0;

    QDir mDir;
    // a box whose record failed is freed and then resolves to nothing
    QMap<int, QPointer<BoundingBox>> mReadBoxes;
    QList<std::function<void(kReadStream&)>> mDoneTasks;
    kReadFutureTable mFutureTable;
    RuntimeIdToWriteId mWidgetIds;
    QList<kLeftOut> mLeftOut;
    // Reused for the compressed bytes of each block.
    std::vector<char> mCompressed;
};

#endif // KREADSTREAM_H
