#ifndef IMAGECONTAINERRENDERDATA_H
#define IMAGECONTAINERRENDERDATA_H

#include "imagerenderdata.h"

#include <memory>

class ImageCacheContainer;

// Image render data that borrows a pooled copy of a cache container's image and
// gives it back when the frame is done, so the container may be freed or swapped
// while a worker draws.
class ImageContainerRenderData : public ImageRenderData
{
public:
    explicit ImageContainerRenderData(BoundingBox* box);

    // Null leaves the image and the source as they are.
    void setContainer(ImageCacheContainer* container);

protected:
    void afterProcessing() override;

private:
    std::weak_ptr<StdSelfRef> mSrcCacheContainer;
    // followed only while mSrcCacheContainer shows the container alive
    ImageCacheContainer* mSrcCacheContainerPtr = nullptr;
};

#endif // IMAGECONTAINERRENDERDATA_H
