/*
 * Pulls the stored PNG out of the zip into memory, checks its declared size, then decodes it to
 * premultiplied ARGB.
 */
#include "importkra.h"

#include "imagelimits.h"
#include "zipfileloader.h"

#include <QBuffer>
#include <QImageReader>

QImage ImportKRA::loadMergedKRAFile(const QString& path, const bool useStoredMerged)
{
    if (!useStoredMerged)
        return QImage();
    ZipFileLoader loader;
    loader.setZipPath(path);
    QByteArray data;
    loader.process("mergedimage.png", [&data](QIODevice* const src) { data = src->readAll(); });
    // The buffer reads data in place, so data must outlive both it and the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    // an unreadable header is an undecodable image; an absurd one is refused
    if (!size.isValid())
        return QImage();
    ImageLimits::check(size, "The merged image of '" + path + "'");
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
