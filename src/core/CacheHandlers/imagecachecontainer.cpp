/*
 * Ties the image to the swap to disk: a new image and one read back both enter through
 * replaceImage, which marks the data as in memory, while the saver and loader made here carry it
 * out and back.
 */
#include "imagecachecontainer.h"

#include "imgloader.h"
#include "imgsaver.h"

ImageCacheContainer::ImageCacheContainer(const iValueRange& range,
                                         HddCachableCacheHandler* const handler)
    : HddCachableRangeCont(range, handler)
{
}

ImageCacheContainer::ImageCacheContainer(const QImage& image, const iValueRange& range,
                                         HddCachableCacheHandler* const handler)
    : ImageCacheContainer(range, handler)
{
    replaceImage(image);
}

void ImageCacheContainer::replaceImage(const QImage& image)
{
    ImageDataHandler::replaceImage(image);
    afterDataReplaced();
}

void ImageCacheContainer::setDataLoadedFromTmpFile(const QImage& image)
{
    replaceImage(image);
    afterDataLoadedFromTmpFile();
}

std::shared_ptr<kTask> ImageCacheContainer::createTmpFileDataSaver()
{
    return StdSelfRef::sCreate<ImgSaver>(this, getImage());
}

std::shared_ptr<kTask> ImageCacheContainer::createTmpFileDataLoader()
{
    // tmpFile() is still null here when the load is queued behind a save that has not finished.
    return StdSelfRef::sCreate<ImgLoader>(tmpFile(), this, [this](const QImage& image) {
        // Called only while this container lives and waits for the load.
        setDataLoadedFromTmpFile(image);
    });
}
