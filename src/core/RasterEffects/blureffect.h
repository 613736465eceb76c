#ifndef BLUREFFECT_H
#define BLUREFFECT_H

#include "rastereffect.h"
#include "rastereffectcaller.h"

class QrealAnimator;
class SvgExporter;
struct iValueRange;

// All four sides the radius rounded up.
QMargins radiusToMargin(double radius);

// A Gaussian blur of a radius in pixels frozen at a frame; sigma is a third of the radius.
class BlurEffectCaller : public RasterEffectCaller
{
public:
    BlurEffectCaller(HardwareSupport hwSupport, double radius);

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override;
    // The whole image in one call, which spreads its row and column bands over the CPU
    // threads itself: pieces read their reach around them twice, and at a large radius
    // leave too few of them to keep the threads even. Any other tile blurs as a piece.
    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;
    int cpuThreads(int available, int area) const override;
    bool writesWholeTile() const override { return true; }

private:
    float sigma() const;

    const float mRadius;
};

// Blurs the rendered box with a Gaussian of an animated radius. The blur spreads colour
// around the box, so the effect asks containers to keep room for it.
class BlurEffect : public RasterEffect
{
    Q_OBJECT
public:
    BlurEffect();

    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;
    bool forceMargin() const override { return true; }
    // the radius at the current frame, in scene units
    QMargins getMargin() const override;

    // Wraps child in a group referring to a Gaussian-blur filter.
    QDomElement saveBlurSVG(SvgExporter& exporter, const iValueRange& range,
                            const QDomElement& child) const;

private:
    const qsptr<QrealAnimator> mRadius;
};

#endif // BLUREFFECT_H
