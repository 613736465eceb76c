/*
 * Treats the image and its spare copies as one: they are counted together and dropped together,
 * and a borrower gets a spare before any new pixels are copied.
 */
#include "imagedatahandler.h"

#include "Graphics/kcanvas.h"

#include <QPainter>

qint64 ImageDataHandler::getImageByteCount() const
{
    if (mImage.isNull())
        return 0;
    qint64 bytes = mImage.sizeInBytes();
    for (const auto& copy : mCopies)
        bytes += copy.sizeInBytes();
    return bytes;
}

qint64 ImageDataHandler::clearImageMemory()
{
    // Counted first, since nothing is left to measure once both are cleared.
    const qint64 bytes = getImageByteCount();
    mImage = QImage();
    mCopies.clear();
    return bytes;
}

void ImageDataHandler::drawImage(QPainter* const p, const int filterQuality) const
{
    if (mImage.isNull())
        return;
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, filterQuality > 0);
    p->drawImage(QPointF(0, 0), mImage);
    p->restore();
}

void ImageDataHandler::drawImage(kCanvas* const canvas, const kFilterQuality filterQuality) const
{
    kPaint paint;
    paint.setFilterQuality(filterQuality);
    canvas->drawImage(mImage, 0, 0, &paint);
}

void ImageDataHandler::replaceImage(const QImage& image)
{
    mImage = image;
    // The spares show the old image and must not be lent out for the new one.
    mCopies.clear();
}

void ImageDataHandler::addImageCopy(const QImage& copy)
{
    // A null copy would be lent out in place of a real one.
    if (!copy.isNull())
        mCopies.append(copy);
}

QImage ImageDataHandler::requestImageCopy()
{
    if (!mCopies.isEmpty())
        return mCopies.takeLast();
    // copy() detaches, so the borrower may paint on it while others draw the image.
    return mImage.copy();
}
