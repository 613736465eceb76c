#include "effectsrenderer.h"

#include "Boxes/boxrenderdata.h"
#include "effectsubtaskspawner.h"
#include "gpurendertools.h"
#include "rastereffectcaller.h"

#include <algorithm>

void EffectsRenderer::clear()
{
    mNextEffect = 0;
    mEffects.clear();
}

HardwareSupport EffectsRenderer::nextHardwareSupport() const
{
    Q_ASSERT(hasEffects());
    return mEffects.at(mNextEffect)->hardwareSupport();
}

void EffectsRenderer::setBaseGlobalRect(kIRect& rect, const kIRect& maxBounds) const
{
    for (const auto& effect : mEffects) {
        effect->setSrcRect(rect, maxBounds);
        const kIRect& dst = effect->fDstRect;
        effect->checkImageSide(qint64(dst.right) - dst.left, qint64(dst.bottom) - dst.top);
        rect = kIRect(std::min(rect.left, dst.left), std::min(rect.top, dst.top),
                      std::max(rect.right, dst.right), std::max(rect.bottom, dst.bottom));
    }
}

void EffectsRenderer::processGpu(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context,
                                 BoxRenderData* data)
{
    const QImage& image = data->fRenderedImage;
    gl->glViewport(0, 0, image.width(), image.height());
    GpuRenderTools tools(gl, context, image, data->fGlobalRect);
    // Without its source texture no pass could run: a result handed on anyway
    // would show the box without its effects as if it were finished.
    if (tools.getSrcTexture().fId == 0)
        RuntimeThrow("Could not upload a " + std::to_string(image.width()) + " x " +
                     std::to_string(image.height()) + " image for the GPU effects");
    while (hasEffects() && nextHardwareSupport() != HardwareSupport::cpuOnly) {
        const auto& effect = mEffects.at(mNextEffect);
        effect->processGpu(gl, tools);
        // A pass that left the default in place has none: it counts as CPU only from
        // now on, so the stage ends here and it runs in pieces.
        if (effect->gpuPassMissing())
            break;
        mNextEffect++;
    }
    data->fRenderedImage = tools.getSrcTexture().imageSnapshot(gl);
}

void EffectsRenderer::processCpu(BoxRenderData* data)
{
    const auto effect = mEffects.at(mNextEffect++);
    EffectSubTaskSpawner::sSpawn(effect, data->ref<BoxRenderData>());
}
