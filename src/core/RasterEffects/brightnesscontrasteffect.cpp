/*
 * Shifts the brightness of each pixel and stretches or flattens its contrast around mid-grey,
 * leaving alpha alone. The effect reads its two animated values at a frame and freezes them in a
 * caller, which hands them to a fragment shader as uniforms or applies them itself on the CPU.
 */
#include "brightnesscontrasteffect.h"

#include "Animators/qrealanimator.h"
#include "cpupixelpass.h"

#include <algorithm>

BrightnessContrastEffectCaller::BrightnessContrastEffectCaller(const HardwareSupport hwSupport,
                                                               const qreal brightness,
                                                               const qreal contrast)
    : UniformsEffectCaller(":/shaders/brightnesscontrasteffect.frag", hwSupport,
                           {"brightness", "contrast"}),
      mBrightness(brightness), mContrast(contrast)
{
}

BrightnessContrastEffectCaller::Values BrightnessContrastEffectCaller::uniformValues() const
{
    // The order matches the uniform names given to the constructor; both are floats, so a swap
    // would go unnoticed by the compiler.
    return {float(mBrightness), float(mContrast)};
}

void BrightnessContrastEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    // The colours are premultiplied, so mid-grey is half the alpha and the brightness is scaled by
    // the alpha as well. With alpha 200, channel 150, contrast 0.5 and brightness 0 the result is
    // 50 * 1.5 + 100 = 175; a brightness of 0.25 makes it 225, which is cut to 200. A contrast of
    // -1 brings all channels to the same grey.
    const double scale = 1 + mContrast;
    const double offset = mBrightness + 0.5;
    gForEachPiecePixel(tools, data, [scale, offset](const QRgb p, int, int) {
        const int a = qAlpha(p);
        const auto channel = [&](const int c) {
            const double v = (c - 0.5 * a) * scale + offset * a;
            // truncated, then within the alpha: a colour above it is no valid colour
            return std::clamp(int(v), 0, a);
        };
        return qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), a);
    });
}

BrightnessContrastEffect::BrightnessContrastEffect()
    : RasterEffect("brightness-contrast", HardwareSupport::gpuPreffered, true,
                   RasterEffectType::BRIGHTNESS_CONTRAST),
      mBrightness(SelfRef::sCreate<QrealAnimator>(0, -1, 1, 0.01, "brightness")),
      mContrast(SelfRef::sCreate<QrealAnimator>(0, -1, 1, 0.01, "contrast"))
{
    ca_addChild(mBrightness);
    ca_addChild(mContrast);
}

stdsptr<RasterEffectCaller> BrightnessContrastEffect::getEffectCaller(const qreal relFrame,
                                                                      const qreal resolution,
                                                                      const qreal influence,
                                                                      BoxRenderData*) const
{
    // Each pixel is changed on its own and no lengths are involved, so the resolution has no
    // bearing here.
    Q_UNUSED(resolution)
    const qreal brightness = mBrightness->getEffectiveValue(relFrame);
    const qreal contrast = mContrast->getEffectiveValue(relFrame) * influence;
    return StdSelfRef::sCreate<BrightnessContrastEffectCaller>(instanceHwSupport(), brightness,
                                                               contrast);
}
