#ifndef BRIGHTNESSCONTRASTEFFECT_H
#define BRIGHTNESSCONTRASTEFFECT_H

#include "openglrastereffectcaller.h"
#include "rastereffect.h"

class QrealAnimator;

// Brightness and contrast frozen at a frame.
class BrightnessContrastEffectCaller
    : public UniformsEffectCaller<BrightnessContrastEffectCaller, 2>
{
public:
    BrightnessContrastEffectCaller(HardwareSupport hwSupport, qreal brightness, qreal contrast);

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;

protected:
    Values uniformValues() const override;

private:
    const qreal mBrightness;
    const qreal mContrast;
};

// Shifts the colour channels and scales them around mid-grey. Colours stay within their
// alpha, so the result is valid premultiplied colour at partial alpha too.
class BrightnessContrastEffect : public RasterEffect
{
    Q_OBJECT
public:
    BrightnessContrastEffect();

    // the influence scales the contrast only
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;

private:
    const qsptr<QrealAnimator> mBrightness;
    const qsptr<QrealAnimator> mContrast;
};

#endif // BRIGHTNESSCONTRASTEFFECT_H
