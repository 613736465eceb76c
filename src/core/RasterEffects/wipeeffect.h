#ifndef WIPEEFFECT_H
#define WIPEEFFECT_H

#include "openglrastereffectcaller.h"
#include "rastereffect.h"

class QrealAnimator;

// Wipe values frozen at a frame.
class WipeEffectCaller : public UniformsEffectCaller<WipeEffectCaller, 5>
{
public:
    WipeEffectCaller(HardwareSupport hwSupport, qreal sharpness, qreal direction, qreal time);

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;

    // The factor of a pixel at (x, y) of the texture in 0 to 1; a finite number
    // everywhere, the texture's first pixel and a zero-width edge included.
    float factor(double x, double y) const;

protected:
    Values uniformValues() const override;

private:
    const qreal mSharpness;
    const qreal mDirection;
    const qreal mTime;
    // derived once: the edge band and the direction folded into the first quarters
    const double mX0;
    const double mX1;
    double mAngle;
    bool mMirror;
    bool mFlip;
    double mCorner;
};

// Wipes the image away along a direction, with a soft or hard edge, as its time goes
// from 0 to 1.
class WipeEffect : public RasterEffect
{
    Q_OBJECT
public:
    WipeEffect();

    // the influence scales the time only
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;

private:
    const qsptr<QrealAnimator> mSharpness;
    const qsptr<QrealAnimator> mDirection;
    const qsptr<QrealAnimator> mTime;
};

#endif // WIPEEFFECT_H
