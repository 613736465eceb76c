#ifndef STREAMTESTUTIL_H
#define STREAMTESTUTIL_H

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "support/kelotest.h"
#include "support/streams.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>

namespace streamtest {

using kelotest::failureOf;
using kelotest::written;

// Bytes from hex digits; blanks are ignored.
inline QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits));
}

// A string as the stream stores it: count, then the UTF-16 units.
inline QByteArray stored(const QString& str)
{
    QByteArray bytes;
    const quint32 count = quint32(str.size());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    bytes.append(reinterpret_cast<const char*>(str.utf16()), str.size() * 2);
    return bytes;
}

// A device that takes at most `capacity` bytes, like a full disk.
class ShortDevice : public QIODevice
{
public:
    explicit ShortDevice(const qint64 capacity) : mCapacity(capacity) {}
    bool isSequential() const override { return true; }
    QByteArray data;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* src, qint64 size) override
    {
        const qint64 take = qMin(size, mCapacity - data.size());
        if (take <= 0)
            return -1;
        data.append(src, int(take));
        return take;
    }

private:
    const qint64 mCapacity;
};

} // namespace streamtest

#endif // STREAMTESTUTIL_H
