/*
 * Joins an image store to a range container, so that the cache's requests for size, release, save
 * and load are answered with the image's own.
 */
#ifndef IMAGECACHECONTAINER_H
#define IMAGECACHECONTAINER_H

#include "hddcachablerangecont.h"
#include "imagedatahandler.h"

// One image held for a range of frames of a frame-range cache handler.
class ImageCacheContainer : public HddCachableRangeCont, public ImageDataHandler
{
    friend class StdSelfRef;

protected:
    // Starts without an image and counts as not in memory until one is set or loaded.
    ImageCacheContainer(const iValueRange& range, HddCachableCacheHandler* const handler);
    ImageCacheContainer(const QImage& image, const iValueRange& range,
                        HddCachableCacheHandler* const handler);

public:
    qint64 getByteCount() override { return getImageByteCount(); }

    void replaceImage(const QImage& image);
    void setDataLoadedFromTmpFile(const QImage& image);

protected:
    qint64 clearMemory() override { return clearImageMemory(); }
    std::shared_ptr<kTask> createTmpFileDataSaver() override;
    std::shared_ptr<kTask> createTmpFileDataLoader() override;
};

#endif // IMAGECACHECONTAINER_H
