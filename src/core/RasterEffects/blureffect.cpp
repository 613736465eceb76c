#include "blureffect.h"

#include "Animators/qrealanimator.h"
#include "Graphics/kpieceblur.h"
#include "gpugaussianpass.h"
#include "gpurendertools.h"
#include "simplemath.h"
#include "svgexporter.h"

#include <cmath>

QMargins radiusToMargin(const double radius)
{
    const int side = int(std::ceil(radius));
    return QMargins(side, side, side, side);
}

BlurEffectCaller::BlurEffectCaller(const HardwareSupport hwSupport, const double radius)
    : RasterEffectCaller(hwSupport, true, radiusToMargin(radius)), mRadius(float(radius))
{
}

float BlurEffectCaller::sigma() const
{
    return mRadius * 0.3333333f;
}

int BlurEffectCaller::minPieceSide() const
{
    return 4 * kPieceBlur(sigma()).reach();
}

void BlurEffectCaller::processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    tools.switchToOpenGL(gl);
    // across into the target, then down from it back into the source's texture
    for (const bool vertical : {false, true}) {
        tools.requestTargetFbo().bind(gl);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        GpuGaussianPass::draw(gl, tools, tools.getSrcTexture(), sigma(), vertical, 0);
        tools.swapTextures();
    }
}

void BlurEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    kPieceBlur(sigma()).blur(tools.fSrcBtmp, data.fTexTile, tools.fDstBtmp);
}

BlurEffect::BlurEffect()
    : RasterEffect("blur", HardwareSupport::gpuPreffered, false, RasterEffectType::BLUR),
      mRadius(SelfRef::sCreate<QrealAnimator>(10, 0, 999.999, 1, "radius"))
{
    ca_addChild(mRadius);
    ca_setShownProperty(mRadius.get());
    connect(mRadius.get(), &QrealAnimator::effectiveValueChanged, this,
            &RasterEffect::forcedMarginChanged);
}

stdsptr<RasterEffectCaller> BlurEffect::getEffectCaller(const qreal relFrame,
                                                        const qreal resolution,
                                                        const qreal influence, BoxRenderData*) const
{
    const qreal radius = mRadius->getEffectiveValue(relFrame) * resolution * influence;
    if (isZero4Dec(radius))
        return nullptr;
    return StdSelfRef::sCreate<BlurEffectCaller>(instanceHwSupport(), radius);
}

QMargins BlurEffect::getMargin() const
{
    return radiusToMargin(mRadius->getEffectiveValue());
}

QDomElement BlurEffect::saveBlurSVG(SvgExporter& exporter, const iValueRange& range,
                                    const QDomElement& child) const
{
    auto blur = exporter.createElement("feGaussianBlur");
    mRadius->saveQrealSVG(exporter, blur, range, "stdDeviation", svgLengthScale() / 3);
    return wrapInFilterSVG(exporter, blur, child);
}
