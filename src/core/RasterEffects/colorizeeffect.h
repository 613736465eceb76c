#ifndef COLORIZEEFFECT_H
#define COLORIZEEFFECT_H

#include "openglrastereffectcaller.h"
#include "rastereffect.h"

class QrealAnimator;

// Colorize values frozen at a frame.
class ColorizeEffectCaller : public UniformsEffectCaller<ColorizeEffectCaller, 4>
{
public:
    ColorizeEffectCaller(HardwareSupport hwSupport, qreal influence, qreal hue, qreal saturation,
                         qreal lightness);

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;

protected:
    Values uniformValues() const override;

private:
    const qreal mInfluence;
    const qreal mHue;
    const qreal mSaturation;
    const qreal mLightness;
};

// Gives every pixel one hue and saturation, keeping its lightness shifted by an amount
// and its alpha, mixed with the unchanged pixel by an influence.
class ColorizeEffect : public RasterEffect
{
    Q_OBJECT
public:
    ColorizeEffect();

    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;

    // the first file version whose records hold the influence
    static constexpr int sInfluenceVersion = 23;

private:
    const qsptr<QrealAnimator> mInfluence;
    const qsptr<QrealAnimator> mHue;
    const qsptr<QrealAnimator> mSaturation;
    const qsptr<QrealAnimator> mLightness;
};

#endif // COLORIZEEFFECT_H
