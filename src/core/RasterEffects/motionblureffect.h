#ifndef MOTIONBLUREFFECT_H
#define MOTIONBLUREFFECT_H

#include "rastereffect.h"
#include "rastereffectcaller.h"

#include <QList>
#include <QOpenGLFunctions_3_3_Core>

class QrealAnimator;

// Merges the samples of a motion blur under a piece of the current image: a sample fills
// a pixel only where it is more opaque than the pixel, by the rule "keep the higher
// alpha" in 8-bit arithmetic; additions saturate. (x, y) is where src's first pixel lies
// in dst.
void replaceIfHigherAlpha(int x, int y, QImage& dst, const QImage& src, double opacity);

// The renders of the box at the sample frames, frozen with their weights.
class MotionBlurCaller : public RasterEffectCaller
{
public:
    MotionBlurCaller(HardwareSupport hwSupport, qreal numberSamples, qreal opacity,
                     const QList<stdsptr<BoxRenderData>>& samples);

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override;
    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;
    bool srcDstSeparation() const override { return false; }

    // the opacity of the sample at index k of the list, the farthest first and faintest
    double sampleOpacity(int k) const;
    const QList<stdsptr<BoxRenderData>>& samples() const { return mSamples; }

private:
    static void sInitialize(QOpenGLFunctions_3_3_Core* gl);
    static void sDrawSample(const stdsptr<BoxRenderData>& sample, double opacity,
                            GpuRenderTools& tools, QOpenGLFunctions_3_3_Core* gl);

    static bool sInitialized;
    static GLuint sProgramId;
    static GLint sOpacity2Loc;
    static GLint sRect2Loc;

    const qreal mNumberSamples;
    const qreal mOpacity;
    const QList<stdsptr<BoxRenderData>> mSamples;
};

// Gives a moving box a trail: renders of the box at earlier (or later) frames merged
// under the current image, the farther ones fainter. Its result depends on those frames,
// so it narrows the frames over which the box's image may be reused.
class MotionBlurEffect : public RasterEffect
{
    Q_OBJECT
public:
    MotionBlurEffect();

    // Requests the samples as a side effect. Null without a box, for a still box, or in
    // the nested call a sample's own set-up makes.
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    // the part of that range that comes from the box's motion; the whole range without
    // a box
    iValueRange getMotionBlurPropsIdenticalRange(int relFrame) const;

private:
    const qsptr<QrealAnimator> mOpacity;
    const qsptr<QrealAnimator> mNumberSamples;
    const qsptr<QrealAnimator> mFrameStep;
    mutable bool mBlocked = false;
};

#endif // MOTIONBLUREFFECT_H
