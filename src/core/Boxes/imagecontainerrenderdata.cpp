/*
 * Takes an image copy from a cache container before rendering and returns it afterwards if the
 * container still exists.
 */
#include "imagecontainerrenderdata.h"

#include "CacheHandlers/imagecachecontainer.h"

ImageContainerRenderData::ImageContainerRenderData(BoundingBox* box) : ImageRenderData(box) {}

void ImageContainerRenderData::setContainer(ImageCacheContainer* const container)
{
    if (!container)
        return;
    mSrcCacheContainerPtr = container;
    mSrcCacheContainer = container->weakSelf();
    fImage = container->requestImageCopy();
}

void ImageContainerRenderData::afterProcessing()
{
    ImageRenderData::afterProcessing();
    // The raw pointer may dangle once the weak reference expires, so this test comes before its
    // use.
    if (mSrcCacheContainer.expired() || fImage.isNull())
        return;
    mSrcCacheContainerPtr->addImageCopy(fImage);
}
