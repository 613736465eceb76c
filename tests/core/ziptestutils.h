/*
 * Gives the zip tests a view of archives that does not depend on the loader or saver under test,
 * and turns nested exceptions into lists of texts. Numbers are read and written in the
 * little-endian order of the zip format. The parsing trusts its input, so it suits archives that a
 * saver has just written, not damaged ones.
 */
#ifndef ZIPTESTUTILS_H
#define ZIPTESTUTILS_H

#include "exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <string>

// Helpers shared by the zip container tests: raw archive inspection and failure chains.
namespace ziptest {

// Values as the local header records them; dataOffset counts from the start of the archive.
struct LocalEntry
{
    QString name;
    int method;
    quint32 crc;
    quint32 compressedSize;
    quint32 size;
    int dataOffset;
};

inline quint32 readLE(const QByteArray& data, int pos, int bytes)
{
    quint32 v = 0;
    // Starts at the highest byte: 50 4B 03 04 becomes 0x04034b50. The unsigned cast keeps bytes
    // above 0x7f from spreading their sign.
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | static_cast<quint8>(data.at(pos + i));
    return v;
}

inline void writeLE32(QByteArray& data, int pos, quint32 v)
{
    for (int i = 0; i < 4; i++)
        data[pos + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Walks the local headers in file order.
inline QList<LocalEntry> localEntries(const QByteArray& data)
{
    QList<LocalEntry> result;
    int pos = 0;
    // 30 bytes is the fixed part of a local header. The central directory has another signature,
    // which ends the walk.
    while (pos + 30 <= data.size() && readLE(data, pos, 4) == 0x04034b50) {
        LocalEntry e;
        e.method = static_cast<int>(readLE(data, pos + 8, 2));
        e.crc = readLE(data, pos + 14, 4);
        e.compressedSize = readLE(data, pos + 18, 4);
        e.size = readLE(data, pos + 22, 4);
        const int nameLen = static_cast<int>(readLE(data, pos + 26, 2));
        const int extraLen = static_cast<int>(readLE(data, pos + 28, 2));
        e.name = QString::fromUtf8(data.mid(pos + 30, nameLen));
        e.dataOffset = pos + 30 + nameLen + extraLen;
        result << e;
        // Relies on the size in the header; an entry that records it only after its data would end
        // the walk early.
        pos = e.dataOffset + static_cast<int>(e.compressedSize);
    }
    return result;
}

// Offset of the central directory record of the named entry, or -1.
inline int centralRecord(const QByteArray& data, const QString& name)
{
    const QByteArray n = name.toUtf8();
    for (int pos = data.indexOf("PK\x01\x02"); pos >= 0;
         pos = data.indexOf("PK\x01\x02", pos + 1)) {
        const int nameLen = static_cast<int>(readLE(data, pos + 28, 2));
        // Comparing the name, which starts at byte 46, also passes over a signature that occurs by
        // chance in entry data.
        if (data.mid(pos + 46, nameLen) == n)
            return pos;
    }
    return -1;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file looks the same as an empty one, so callers check for emptiness where it
    // matters.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeFileBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(data) == data.size();
}

// The texts of a nested failure, outermost first, each without its location line.
inline QStringList failureChain(const std::exception_ptr& eptr)
{
    QStringList result;
    std::exception_ptr current = eptr;
    while (current) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            // Cuts up to the first line break followed by two spaces: "place\n  Disk is tired"
            // gives "Disk is tired". Text without that break is kept whole.
            const int nl = text.indexOf("\n  ");
            result << (nl >= 0 ? text.mid(nl + 3) : text);
            const auto nested = dynamic_cast<const std::nested_exception*>(&e);
            // The chain ends at the first exception that carries no other.
            current = nested ? nested->nested_ptr() : nullptr;
        } catch (...) {
            result << "<unknown>";
            current = nullptr;
        }
    }
    return result;
}

// An empty list means that f did not throw.
inline QStringList chainOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
        return failureChain(std::current_exception());
    }
    return QStringList();
}

} // namespace ziptest

#endif // ZIPTESTUTILS_H
