#ifndef SHADOWEFFECT_H
#define SHADOWEFFECT_H

#include "rastereffect.h"
#include "rastereffectcaller.h"

#include <QColor>
#include <QPoint>

class ColorAnimator;
class QPointFAnimator;
class QrealAnimator;
class SvgExporter;
struct iValueRange;

// A drop shadow frozen at a frame: the box's alpha blurred, tinted by the colour matrix,
// moved by the translation in whole pixels, with the box drawn over it.
class ShadowEffectCaller : public RasterEffectCaller
{
public:
    ShadowEffectCaller(HardwareSupport hwSupport, const QMargins& margin, double radius,
                       const QColor& color, const QPointF& translation, double opacity);

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override;
    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;
    int minPieceSide() const override;

    // the whole pixels the shadow moves by, halves away from zero
    QPoint shift() const;

private:
    float sigma() const;

    const float mRadius;
    const QColor mColor;
    const QPointF mTranslation;
    const float mOpacity;
};

// A blurred, tinted, translucent copy of the box's silhouette under the box, moved by an
// animated translation.
class ShadowEffect : public RasterEffect
{
    Q_OBJECT
public:
    ShadowEffect();

    // the influence scales the opacity only
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;
    // its room comes from each frame's caller: no margin of its own
    bool forceMargin() const override { return true; }

    // Wraps child in a group referring to a drop-shadow filter.
    QDomElement saveShadowSVG(SvgExporter& exporter, const iValueRange& range,
                              const QDomElement& child) const;

private:
    const qsptr<QrealAnimator> mBlurRadius;
    const qsptr<QPointFAnimator> mTranslation;
    const qsptr<ColorAnimator> mColor;
    const qsptr<QrealAnimator> mOpacity;
};

#endif // SHADOWEFFECT_H
