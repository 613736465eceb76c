/*
 * Rebuilds an image from the record ImgSaver::sWriteImage writes, then passes it to the finish
 * callback if the target still waits.
 */
#include "imgloader.h"

#include "ReadWrite/kreadstream.h"

ImgLoader::ImgLoader(const QSharedPointer<QTemporaryFile>& file, HddCachableCont* const target,
                     const Finish& finish)
    : TmpLoader(file, target), mFinish(finish)
{
}

QImage ImgLoader::sReadImage(kReadStream& src)
{
    int width;
    int height;
    src >> width >> height;
    // Such a record ends after the two sizes, so no pixels are read.
    if (width <= 0 || height <= 0)
        return QImage();
    // Damaged sizes fail here, before anything is allocated.
    src.checkAvailable(qint64(width) * height, 4, "image pixels");
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        RuntimeThrow("Could not allocate image pixels");
    // Computed in 64 bits. One read serves when rows have no padding: 100 x 50 pixels is 400 x 50
    // = 20000 bytes.
    const qint64 rowBytes = qint64(width) * 4;
    if (image.bytesPerLine() == rowBytes) {
        src.read(image.bits(), rowBytes * height);
    } else {
        for (int y = 0; y < height; y++)
            src.read(image.scanLine(y), rowBytes);
    }
    return image;
}

void ImgLoader::afterProcessing()
{
    if (mFinish && targetWaits())
        mFinish(mImage);
}
