#ifndef IMAGEDATAHANDLER_H
#define IMAGEDATAHANDLER_H

#include "Graphics/kfilterquality.h"

#include <QImage>
#include <QList>

class QPainter;
class kCanvas;

// One image and a pool of spare raster copies of it, which render tasks borrow
// and give back instead of copying the pixels for every frame. GUI thread only.
class ImageDataHandler
{
public:
    ImageDataHandler() = default;
    explicit ImageDataHandler(const QImage& image) : mImage(image) {}
    virtual ~ImageDataHandler() = default;

    const QImage& getImage() const { return mImage; }
    bool hasImage() const { return !mImage.isNull(); }

    // The image and its pooled copies, each at its real size.
    qint64 getImageByteCount() const;
    qint64 clearImageMemory();

    // filterQuality 0 draws without smoothing, 1 to 3 smooth.
    void drawImage(QPainter* const p, const int filterQuality) const;
    void drawImage(kCanvas* canvas, kFilterQuality filterQuality) const;

    void replaceImage(const QImage& image);
    void addImageCopy(const QImage& copy);
    // A copy from the pool, else a new deep copy of the image; null without image.
    QImage requestImageCopy();

    int imageCopyCount() const { return mCopies.count(); }

private:
    QImage mImage;
    QList<QImage> mCopies;
};

#endif // IMAGEDATAHANDLER_H
