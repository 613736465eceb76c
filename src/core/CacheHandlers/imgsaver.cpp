/*
 * Writes an image as its size followed by tightly packed pixels, in the form ImgLoader::sReadImage
 * expects.
 */
#include "imgsaver.h"

#include "ReadWrite/kwritestream.h"

ImgSaver::ImgSaver(HddCachableCont* const target, const QImage& image)
    : TmpSaver(target), mImage(image)
{
}

void ImgSaver::sWriteImage(const QImage& image, kWriteStream& dst)
{
    // The record has no colour type: other layouts are converted, never copied raw.
    const QImage rgba = image.format() == QImage::Format_RGBA8888_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int width = rgba.width();
    const int height = rgba.height();
    dst << width << height;
    // The sizes are already written, so for a null image the reader gets 0 x 0 and stops there
    // too.
    if (width <= 0 || height <= 0)
        return;
    const qint64 rowBytes = qint64(width) * 4;
    if (rgba.bytesPerLine() == rowBytes) {
        dst.write(rgba.constBits(), rowBytes * height);
    } else {
        // Rows are written one at a time to leave out the padding at their ends.
        for (int y = 0; y < height; y++)
            dst.write(rgba.constScanLine(y), rowBytes);
    }
}
