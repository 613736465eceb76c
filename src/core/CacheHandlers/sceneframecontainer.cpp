/*
 * Holds a scene render with its state id and resolution, and after a reload from disk stores the
 * image again before handing itself to the scene.
 */
#include "sceneframecontainer.h"

#include "Boxes/boxrenderdata.h"
#include "canvas.h"
#include "imgloader.h"

SceneFrameContainer::SceneFrameContainer(Canvas* scene, const BoxRenderData* data,
                                         const iValueRange& range, HddCachableCacheHandler* handler)
    : ImageCacheContainer(data->fRenderedImage, range, handler), mStateId(data->fBoxStateId),
      mResolution(data->fResolution), mScene(scene)
{
}

std::shared_ptr<kTask> SceneFrameContainer::createTmpFileDataLoader()
{
    return StdSelfRef::sCreate<ImgLoader>(tmpFile(), this, [this](const QImage& image) {
        // Called only while this container lives and waits for the load.
        setDataLoadedFromTmpFile(image);
        // The pointer is null once the canvas is destroyed; the image then just stays in this
        // container.
        if (const auto scene = mScene.data())
            scene->setSceneFrame(ref<SceneFrameContainer>());
    });
}
