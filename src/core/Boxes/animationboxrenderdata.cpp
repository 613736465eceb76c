/*
 * Fetches the picture for the frame chosen at setup once the data is processed; if the source is
 * gone, nothing is set.
 */
#include "animationboxrenderdata.h"

#include "FileCacheHandlers/animationframehandler.h"

AnimationBoxRenderData::AnimationBoxRenderData(AnimationFrameHandler* const source,
                                               BoundingBox* const box)
    : ImageContainerRenderData(box), mSource(source)
{
}

void AnimationBoxRenderData::loadImageFromHandler()
{
    if (mSource)
        setContainer(mSource->getFrameAtOrBeforeFrame(fAnimationFrame));
}
