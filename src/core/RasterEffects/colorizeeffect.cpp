/*
 * Recolours an image from values frozen for one frame. getEffectCaller evaluates the four
 * animators and stores the results in a caller, which either passes them to the shader as uniforms
 * or runs processCpu over a piece. The CPU pass computes each pixel from that pixel alone and
 * leaves the caller's values unchanged, so the pieces do not depend on each other.
 */
#include "colorizeeffect.h"

#include "Animators/newproperty.h"
#include "Animators/qrealanimator.h"
#include "colorconversions.h"
#include "cpupixelpass.h"

#include <algorithm>

ColorizeEffectCaller::ColorizeEffectCaller(const HardwareSupport hwSupport, const qreal influence,
                                           const qreal hue, const qreal saturation,
                                           const qreal lightness)
    : UniformsEffectCaller(":/shaders/colorizeeffect.frag", hwSupport,
                           {"influence", "hue", "saturation", "lightness"}),
      mInfluence(influence), mHue(hue), mSaturation(saturation), mLightness(lightness)
{
}

ColorizeEffectCaller::Values ColorizeEffectCaller::uniformValues() const
{
    // The order matches the uniform names given in the constructor; changing one list means
    // changing the other.
    return {float(mInfluence), float(mHue), float(mSaturation), float(mLightness)};
}

void ColorizeEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    const double k = mInfluence;
    const double hue = mHue / 360;
    const double saturation = mSaturation;
    const double lightness = mLightness;
    gForEachPiecePixel(tools, data, [&](const QRgb p, int, int) -> QRgb {
        // Leaves before the divisions by alpha below, which would divide by zero.
        if (qAlpha(p) == 0)
            return 0;
        const double a = qAlpha(p) / 255.;
        const double r = qRed(p) / 255.;
        const double g = qGreen(p) / 255.;
        const double b = qBlue(p) / 255.;
        // Undoes the premultiplication, since HSL needs the plain colour. These variables hold
        // red, green and blue until qrgb_to_hsl overwrites them, and again after qhsl_to_rgb.
        double h = r / a;
        double s = g / a;
        double l = b / a;
        qrgb_to_hsl(h, s, l);
        h = hue;
        s = saturation;
        l = std::clamp(l + lightness, 0., 1.);
        qhsl_to_rgb(h, s, l);
        // in bytes, so that no influence gives every byte back exactly
        const auto channel = [&](const int old, const double now) {
            // Multiplying by alpha premultiplies the new colour again. With k 0.5, old 100, now
            // 0.75 and alpha 200 this gives 50 + 75 = 125; int() drops any fraction.
            return int((1 - k) * old + now * qAlpha(p) * k);
        };
        return qRgba(channel(qRed(p), h), channel(qGreen(p), s), channel(qBlue(p), l), qAlpha(p));
    });
}

ColorizeEffect::ColorizeEffect()
    : RasterEffect("colorize", HardwareSupport::gpuPreffered, true, RasterEffectType::COLORIZE),
      mInfluence(SelfRef::sCreate<NewProperty<QrealAnimator, sInfluenceVersion>>(1, 0, 1, 0.01,
                                                                                 "influence")),
      mHue(SelfRef::sCreate<QrealAnimator>(180, -9999, 9999, 1, "hue")),
      mSaturation(SelfRef::sCreate<QrealAnimator>(0.5, 0, 1, 0.01, "saturation")),
      mLightness(SelfRef::sCreate<QrealAnimator>(0, -1, 1, 0.01, "lightness"))
{
    ca_addChild(mInfluence);
    ca_addChild(mHue);
    ca_addChild(mSaturation);
    ca_addChild(mLightness);
}

// The influence argument scales both the mix and the saturation: 0.5 turns an influence of 1 and a
// saturation of 0.6 into 0.5 and 0.3. Hue and lightness pass unscaled and fade only through the
// mix.
stdsptr<RasterEffectCaller> ColorizeEffect::getEffectCaller(const qreal relFrame,
                                                            const qreal resolution,
                                                            const qreal influence,
                                                            BoxRenderData*) const
{
    Q_UNUSED(resolution)
    return StdSelfRef::sCreate<ColorizeEffectCaller>(
        instanceHwSupport(), mInfluence->getEffectiveValue(relFrame) * influence,
        mHue->getEffectiveValue(relFrame), mSaturation->getEffectiveValue(relFrame) * influence,
        mLightness->getEffectiveValue(relFrame));
}
