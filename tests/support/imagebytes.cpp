/*
 * Encodes pictures as PNG in memory, makes a PNG whose header declares a false size, and writes
 * bytes to files. The false header gets a matching checksum, so a reader is not stopped by a CRC
 * error before it meets the size.
 */
#include "support/imagebytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

QByteArray kelotest::pngDeclaring(const QSize size)
{
    QByteArray png;
    {
        QImage small(1, 1, QImage::Format_ARGB32);
        small.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
    }
    // IHDR's width and height sit at bytes 16 to 23, its CRC at 29 to 32
    const auto putBE = [&](int at, quint32 v) {
        // PNG stores its integers high byte first: 300 becomes 00 00 01 2c.
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    putBE(16, quint32(size.width()));
    putBE(20, quint32(size.height()));
    // the chunk's CRC covers its type and data, bytes 12 to 28
    quint32 crc = 0xffffffff;
    // Runs after both sizes are in place, as they are part of what it sums. 0 - (crc & 1) is all
    // ones for a set low bit and 0 otherwise, which applies the polynomial without a branch.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    putBE(29, ~crc);
    return png;
}

QByteArray kelotest::pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString kelotest::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}
