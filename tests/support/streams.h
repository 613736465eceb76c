#ifndef KELOTEST_STREAMS_H
#define KELOTEST_STREAMS_H

#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>

#include <functional>

// Stream round trips for record tests: the bytes a writer leaves, and a reader run over
// given bytes at a given format version.
namespace kelotest {

// At a version other than the newest the records are laid out as a project file's.
inline QByteArray written(const std::function<void(kWriteStream&)>& writer,
                          const QList<int>& widgetIds = {},
                          const int version = FileFooter::sCurrentVersion)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        kWriteStream stream(&buffer, version);
        for (const int id : widgetIds)
            stream.widgetIds().assign(id);
        writer(stream);
        stream.flush();
    }
    return data;
}

inline void readFrom(QByteArray data, int version, const std::function<void(kReadStream&)>& reader,
                     const QList<int>& widgetIds = {})
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(version, &buffer);
    for (const int id : widgetIds)
        stream.widgetIds().assign(id);
    reader(stream);
}

// as the clipboard reads its own bytes: the run-time ids they hold name this process's objects
inline void readOwnBytes(QByteArray data, const std::function<void(kReadStream&)>& reader)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(&buffer);
    reader(stream);
}

} // namespace kelotest

#endif // KELOTEST_STREAMS_H
