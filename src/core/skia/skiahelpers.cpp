/*
 * Moves images between memory, the binary stream and image files, and draws outlines and text
 * paths. The stream record holds R, G, B, A bytes while a bitmap read back is premultiplied
 * ARGB32, so writing and reading both convert. The two must stay mirror images of each other:
 * width, height, then rows without padding. Damaged sizes, failed allocations and file errors end
 * in RuntimeThrow.
 */
#include "skiahelpers.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace SkiaHelpers {

ImageInfo getPremulRGBAInfo(int width, int height)
{
    return ImageInfo{width, height, QImage::Format_ARGB32_Premultiplied};
}

QImage makeCopy(const QImage& src)
{
    if (src.isNull())
        return QImage();
    return src.copy();
}

QImage transferDataToSkImage(QImage& bitmap)
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return QImage();
    QImage image = std::move(bitmap);
    // Makes the source a null image explicitly instead of relying on what the move leaves behind.
    bitmap = QImage();
    return image;
}

void writeBitmap(const QImage& bitmap, kWriteStream& dst)
{
    // The record's byte order is R, G, B, A whatever the image's own layout.
    const QImage rgba =
        bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int width = rgba.width();
    const int height = rgba.height();
    // A null image has width and height 0, so its record is just these two ints, and readBitmap
    // returns null for it.
    dst << width;
    dst << height;
    // Through the stream, never around it: the stream still holds bytes for the device.
    for (int y = 0; y < height; y++)
        dst.write(rgba.constScanLine(y), qint64(width) * 4);
}

QImage readBitmap(kReadStream& src)
{
    int width = 0;
    int height = 0;
    src >> width;
    src >> height;
    if (width < 0 || height < 0) {
        RuntimeThrow("Damaged data: bitmap of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
    }
    // Multiplied in 64 bits, since 70000 x 70000 would overflow an int. Negative sizes are refused
    // first because two of them would give a positive product.
    src.checkAvailable(qint64(width) * height, 4, "bitmap pixels");
    if (width == 0 || height == 0)
        return QImage();
    QImage rgba(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull()) {
        RuntimeThrow("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
    }
    for (int y = 0; y < height; y++)
        src.read(rgba.scanLine(y), qint64(width) * 4);
    return rgba.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void writeImg(const QImage& image, kWriteStream& dst)
{
    writeBitmap(image, dst);
}

QImage readImg(kReadStream& src)
{
    QImage bitmap = readBitmap(src);
    return transferDataToSkImage(bitmap);
}

void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale, bool dashes,
                        float dashLength, const QColor& color)
{
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    if (dashes)
        paint.setDash({dashLength * invScale, dashLength * invScale}, 0);
    // At zoom 2 invScale is 0.5, so the width is 0.75 in canvas units, which the zoom turns back
    // into 1.5 pixels.
    paint.setStrokeWidth(1.5f * invScale);
    paint.setColor(QColor(0, 0, 0, 255));
    canvas->drawPath(path, paint);
    // Drawn second, over the wider black line, which leaves 0.375 screen pixels of black on each
    // side.
    paint.setStrokeWidth(0.75f * invScale);
    paint.setColor(color);
    canvas->drawPath(path, paint);
}

void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale, const QColor& color)
{
    drawOutlineOverlay(canvas, path, invScale, false, 0.f, color);
}

void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale,
                        const QTransform& transform, bool dashes, float dashLength,
                        const QColor& color)
{
    // The path is transformed rather than the canvas, so the transform does not stretch the stroke
    // width or the dashes.
    drawOutlineOverlay(canvas, path.transformed(transform), invScale, dashes, dashLength, color);
}

void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale,
                        const QTransform& transform, const QColor& color)
{
    drawOutlineOverlay(canvas, path.transformed(transform), invScale, false, 0.f, color);
}

void textToPath(const kFont& font, float x, float y, const QString& text, kPath& path)
{
    path = font.textToPath(text, x, y);
}

void saveImage(const QString& path, const QImage& image, const QByteArray& format, int quality)
{
    // Encoded in memory first, so that an encoding failure is raised before the target file is
    // opened and truncated.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        if (!writer.write(image)) {
            RuntimeThrow("Could not encode image as " + QString::fromLatin1(format) + ": " +
                         writer.errorString());
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        RuntimeThrow("Could not open file " + path);
    }
    const qint64 written = file.write(data);
    const bool flushed = file.flush();
    file.close();
    // Checked after close, so an error from closing counts too. The saved flush result picks the
    // message: if all bytes were accepted but flushing failed, the flush is blamed, while a short
    // write is reported as a write error.
    if (written != data.size() || file.error() != QFileDevice::NoError) {
        if (!flushed && written == data.size()) {
            RuntimeThrow("Error while flushing buffered data to file " + path);
        }
        RuntimeThrow("Error while writing to file " + path);
    }
    if (!flushed)
        RuntimeThrow("Error while flushing buffered data to file " + path);
}

} // namespace SkiaHelpers
