#ifndef IMGLOADER_H
#define IMGLOADER_H

#include "tmploader.h"

#include <QImage>

#include <functional>

// Reads an image record back and hands the image to its finish callback on the
// GUI thread, while the container still waits for it.
class ImgLoader : public TmpLoader
{
public:
    using Finish = std::function<void(const QImage&)>;
    ImgLoader(const QSharedPointer<QTemporaryFile>& file, HddCachableCont* const target,
              const Finish& finish);

    // A null image for a width or height of 0 or less.
    static QImage sReadImage(kReadStream& src);

    const QImage& image() const { return mImage; }

protected:
    void read(kReadStream& src) override { mImage = sReadImage(src); }
    void afterProcessing() override;

private:
    QImage mImage;
    const Finish mFinish;
};

#endif // IMGLOADER_H
