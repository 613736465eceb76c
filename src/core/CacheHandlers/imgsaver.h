#ifndef IMGSAVER_H
#define IMGSAVER_H

#include "tmpsaver.h"

#include <QImage>

// Writes an image record: width and height as int32, then width x height x 4
// bytes of premultiplied RGBA 8888 pixels, rows from the top, no padding.
class ImgSaver : public TmpSaver
{
public:
    ImgSaver(HddCachableCont* const target, const QImage& image);

    static void sWriteImage(const QImage& image, kWriteStream& dst);

protected:
    void write(kWriteStream& dst) override { sWriteImage(mImage, dst); }

private:
    // Our own reference: the container may drop its image while we write.
    const QImage mImage;
};

#endif // IMGSAVER_H
