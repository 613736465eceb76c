#ifndef SCENEFRAMECONTAINER_H
#define SCENEFRAMECONTAINER_H

#include "imagecachecontainer.h"

#include <QPointer>

class BoxRenderData;
class Canvas;

// One finished render of a whole scene, kept for the range of frames that
// render identically. Made without a handler it may be shown but is never cached.
class SceneFrameContainer : public ImageCacheContainer
{
    friend class StdSelfRef;

protected:
    SceneFrameContainer(Canvas* scene, const BoxRenderData* data, const iValueRange& range,
                        HddCachableCacheHandler* handler);

public:
    uint getStateId() const { return mStateId; }
    qreal getResolution() const { return mResolution; }
    Canvas* getScene() const { return mScene.data(); }

protected:
    std::shared_ptr<kTask> createTmpFileDataLoader() override;

private:
    const uint mStateId;
    const qreal mResolution;
    const QPointer<Canvas> mScene;
};

#endif // SCENEFRAMECONTAINER_H
