#ifndef ANIMATIONBOXRENDERDATA_H
#define ANIMATIONBOXRENDERDATA_H

#include "imagecontainerrenderdata.h"

#include <QPointer>

class AnimationFrameHandler;

// One frame of an animation box. A frame that had to be loaded is taken when the data
// is processed: the source's frame then, or the nearest loaded one before it.
class AnimationBoxRenderData : public ImageContainerRenderData
{
public:
    AnimationBoxRenderData(AnimationFrameHandler* source, BoundingBox* box);

    void loadImageFromHandler() override;

    // the source frame shown
    int fAnimationFrame = 0;

private:
    // the box may have let go of its source by the time the data is processed
    const QPointer<AnimationFrameHandler> mSource;
};

#endif // ANIMATIONBOXRENDERDATA_H
