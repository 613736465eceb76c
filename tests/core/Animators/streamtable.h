#ifndef STREAMTABLE_H
#define STREAMTABLE_H

#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QBuffer>
#include <functional>

// Records with their future-position table behind them, as in a project file.
namespace tabled {

inline QByteArray write(const std::function<void(kWriteStream&)>& writer)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        kWriteStream stream(&buffer);
        writer(stream);
        stream.writeFutureTable();
    }
    return data;
}

// the stream's done tasks run before this returns
inline void read(QByteArray data, const std::function<void(kReadStream&)>& reader,
                 int version = FileFooter::sCurrentVersion)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(version, &buffer);
    stream.seek(data.size() - qint64(sizeof(int)));
    stream.readFutureTable();
    stream.seek(0);
    reader(stream);
}

} // namespace tabled

#endif // STREAMTABLE_H
