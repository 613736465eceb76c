#ifndef NOISEFADEEFFECT_H
#define NOISEFADEEFFECT_H

#include "openglrastereffectcaller.h"
#include "rastereffect.h"

class QrealAnimator;

// Noise fade values frozen at a frame.
class NoiseFadeEffectCaller : public UniformsEffectCaller<NoiseFadeEffectCaller, 4>
{
public:
    // A size within 1e-4 of 0 counts as 1e-4 of its sign: the noise divides by it.
    NoiseFadeEffectCaller(HardwareSupport hwSupport, qreal seed, qreal size, qreal sharpness,
                          qreal time);

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;

    // lattice hash, value noise and six octaves of it, in [0, 0.9625)
    double r(const QPointF& p) const;
    double n(const QPointF& p) const;
    double noise(const QPointF& p) const;

protected:
    Values uniformValues() const override;

private:
    const qreal mSeed;
    const qreal mSize;
    const qreal mSharpness;
    const qreal mTime;
};

// Fades the image out through an animated cloud of value noise as its time goes from 0 to
// 1.
class NoiseFadeEffect : public RasterEffect
{
    Q_OBJECT
public:
    NoiseFadeEffect();

    // the influence scales the time only
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;

private:
    const qsptr<QrealAnimator> mSeed;
    const qsptr<QrealAnimator> mSize;
    const qsptr<QrealAnimator> mSharpness;
    const qsptr<QrealAnimator> mTime;
};

#endif // NOISEFADEEFFECT_H
