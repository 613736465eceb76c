#ifndef KWRITESTREAM_H
#define KWRITESTREAM_H

#include "exceptions.h"
#include "filefooter.h"
#include "framerange.h"
#include "kwritefuturetable.h"
#include "runtimeidtowriteid.h"

#include <QColor>
#include <QDir>
#include <QMatrix>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class QFile;
class QIODevice;
class SimpleBrushWrapper;
struct z_stream_s;

// Writes the values of the binary project format, in host byte order and
// without alignment, to a device the caller opened.
//
// Values are gathered in a buffer of the stream and reach the device in large
// pieces. flush() hands them over and fails when the device takes less than
// all of them. Closing the device and destroying the stream flush too, but can
// only log a failure. Call flush() before touching the device directly and
// wherever a lost write must be known (writeFutureTable and FileFooter::sWrite
// flush already).
class kWriteStream
{
public:
    using FuturePosId = int;

    // Records are laid out as the version given: this program's own bytes (the clipboard,
    // undo records) as the newest, which their reader takes; a project file as the oldest
    // version its records need (FileFooter).
    explicit kWriteStream(QIODevice* device, int version = FileFooter::sCurrentVersion);
    kWriteStream(const kWriteStream&) = delete;
    kWriteStream& operator=(const kWriteStream&) = delete;
    ~kWriteStream();

    // File paths are written relative to the directory of this file too.
    void setPath(const QString& filePath);

    QIODevice* device() const { return mDevice; }
    // Position of the next byte written, counting what is still buffered.
    qint64 pos() const
    {
        return mLimit == mBufferStart ? syncedPos() : mDevicePos + (mCur - mBufferStart);
    }

    void write(const void* data, const qint64 size)
    {
        // The cursor is kept in a local: a member re-read after the copy
        // would wait for the store before it.
        char* const cur = mCur;
        if (size <= mLimit - cur) {
            std::memcpy(cur, data, size_t(size));
            mCur = cur + size;
        } else {
            writeLarge(data, size);
        }
    }
    // Hands every buffered byte to the device; throws on a short write.
    void flush();

    kWriteStream& operator<<(const bool val) { return writeValue(char(val ? 1 : 0)); }
    kWriteStream& operator<<(const int val) { return writeValue(val); }
    kWriteStream& operator<<(const unsigned int val) { return writeValue(val); }
    kWriteStream& operator<<(const unsigned long val) { return writeValue(val); }
    kWriteStream& operator<<(const double val) { return writeValue(val); }
    kWriteStream& operator<<(const iValueRange& val)
    {
        const qint32 data[2] = {val.min, val.max};
        return writeValue(data);
    }
    kWriteStream& operator<<(const QPointF& val)
    {
        const double data[2] = {val.x(), val.y()};
        return writeValue(data);
    }
    kWriteStream& operator<<(const QRectF& val);
    kWriteStream& operator<<(const QMatrix& val);
    kWriteStream& operator<<(const QColor& val)
    {
        // The colour's own memory image: colour model, alpha and four
        // fields. The trailing padding is zeroed so that equal colours give
        // equal bytes.
        quint64 data[2];
        std::memcpy(data, static_cast<const void*>(&val), sizeof(QColor));
        data[1] &= Q_UINT64_C(0x0000ffffffffffff);
        return writeValue(data);
    }
    kWriteStream& operator<<(const QString& val);
    kWriteStream& operator<<(const QByteArray& val);
    // The collection name and the brush name; two empty strings for null.
    kWriteStream& operator<<(const SimpleBrushWrapper* brush);
    // Other pointers (string literals above all) would silently become a bool.
    template <typename T> kWriteStream& operator<<(const T* ptr) = delete;

    // Writes the block compressed as a byte array; returns the compressed size.
    qint64 writeCompressed(const void* data, const qint64 size);
    // What writeCompressed would write, for writing more than once.
    QByteArray compressedBlock(const void* data, const qint64 size);
    // The path as given, then relative to the stream's directory.
    void writeFilePath(const QString& path);
    // Copies the whole file without any framing; returns the bytes copied.
    qint64 writeFile(QFile* file);

    // Writes the current position, for the reader to check it is in step.
    void writeCheckpoint();
    FuturePosId planFuturePos();
    // The planned entry gets the current position (the end of its record).
    void assignFuturePos(const FuturePosId id);
    // Writes the table of future positions and flushes.
    void writeFutureTable();
    // Records kept in memory with their table of future positions behind them,
    // so that a reader can skip a broken one as in a project file.
    static QByteArray sWriteTabled(const std::function<void(kWriteStream&)>& writer);

    // The tree views register their widget ids here while they write.
    RuntimeIdToWriteId& widgetIds() { return mWidgetIds; }
    const RuntimeIdToWriteId& widgetIds() const { return mWidgetIds; }

    // The oldest format version whose layouts the records written so far follow; a
    // record laid out as a newer version first says so. A record whose layout depends on
    // the version (a field only newer files hold) is given it before the first is written.
    int version() const { return mVersion; }
    void requireVersion(const int version) { mVersion = std::max(mVersion, version); }

private:
    // A stream starts small, for the many short records kept in memory, and
    // grows each time it fills up: a device takes large blocks for less per
    // byte than small ones.
    static constexpr qint64 sFirstBufferSize = 64 * 1024;
    static constexpr qint64 sMaxBufferSize = 512 * 1024;

    template <typename T> kWriteStream& writeValue(const T& val)
    {
        write(&val, sizeof(T));
        return *this;
    }
    qint64 syncedPos() const;
    void writeLarge(const void* data, const qint64 size);
    void flushBuffer();
    void flushLogged() noexcept;
    void growBuffer();
    void writeToDevice(const char* data, const qint64 size);

    QIODevice* const mDevice;
    // Whether the device still exists when the stream ends.
    const QPointer<QIODevice> mDeviceGuard;
    QMetaObject::Connection mCloseConnection;
    const bool mSequential;
    // Where the device stands after our last write to it.
    qint64 mDevicePos = 0;
    qint64 mBufferSize = sFirstBufferSize;
    std::unique_ptr<char[]> mBuffer;
    char* mBufferStart;
    // The next byte of the buffer to fill.
    char* mCur;
    // The buffer's start until the first write after construction or
    // flush(), which sends the next write the slow way to pick up the
    // device's position again; the buffer's end otherwise.
    char* mLimit;
    QDir mDir;
    kWriteFutureTable mFutureTable;
    RuntimeIdToWriteId mWidgetIds;
    int mVersion;
    // Kept between compressed blocks: setting up a compressor for each block
    // costs more than compressing a small one.
    std::unique_ptr<z_stream_s> mDeflater;
    std::vector<char> mCompressed;
};

#endif // KWRITESTREAM_H
