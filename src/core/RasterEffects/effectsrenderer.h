#ifndef EFFECTSRENDERER_H
#define EFFECTSRENDERER_H

#include "Graphics/krect.h"
#include "Private/Tasks/hardwaresupport.h"
#include "imagelimits.h"

#include <QList>

#include <memory>

class BoxRenderData;
class QOpenGLFunctions_3_3_Core;
class RasterEffectCaller;
class SwitchableContext;

// The raster effects of one render in the order they run, with the next one to run.
class EffectsRenderer
{
public:
    void add(const std::shared_ptr<RasterEffectCaller>& effect) { mEffects << effect; }
    void clear();

    bool isEmpty() const { return mEffects.isEmpty(); }
    int count() const { return mEffects.count(); }
    bool hasEffects() const { return mNextEffect < mEffects.count(); }
    int nextEffect() const { return mNextEffect; }
    // Only while effects remain.
    HardwareSupport nextHardwareSupport() const;

    // Grows rect by every effect, from the first one on, each seeing the rectangle
    // the effects before it have grown. Fails naming the effect that would need an
    // image of a side past sMaxImageSide.
    void setBaseGlobalRect(kIRect& rect, const kIRect& maxBounds) const;

    static constexpr int sMaxImageSide = ImageLimits::sMaxDrawnSide;

    // GPU thread: runs the consecutive effects that may run on the GPU and leaves
    // the result in the data's image, in main memory.
    void processGpu(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context, BoxRenderData* data);
    // Cuts the next effect into CPU pieces.
    void processCpu(BoxRenderData* data);

private:
    int mNextEffect = 0;
    QList<std::shared_ptr<RasterEffectCaller>> mEffects;
};

#endif // EFFECTSRENDERER_H
