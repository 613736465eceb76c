#include "clipboard.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QBuffer>

Clipboard::Clipboard(ClipboardType type) : mType(type) {}

void Clipboard::write(const std::function<void(kWriteStream&)>& writer)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        kWriteStream stream(&buffer);
        writer(stream);
        // lists inside the copied data skip broken records through it
        stream.writeFutureTable();
    }
    buffer.close();
    mData = data;
}

void Clipboard::read(const std::function<void(kReadStream&)>& reader) const
{
    QByteArray data = mData;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(&buffer);
    stream.seek(data.size() - qint64(sizeof(int)));
    stream.readFutureTable();
    stream.seek(0);
    reader(stream);
}
