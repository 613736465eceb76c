/*
 * Blurs an image with a Gaussian split into a pass along the rows and a pass along the columns, on
 * the GPU or the CPU. The effect turns its animated radius into a caller for one frame, and the
 * caller holds that radius, its margin and the sigma derived from it. Both processing paths use
 * the same sigma, and the SVG export applies the same third, so the results correspond.
 */
#include "blureffect.h"

#include "Animators/qrealanimator.h"
#include "Graphics/kpieceblur.h"
#include "Private/Tasks/cpupieces.h"
#include "cpuvectorstate.h"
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
    // A radius of 10 gives a sigma of about 3.33, so the margin of 10 pixels reaches three sigmas,
    // beyond which a Gaussian has almost no weight.
    return mRadius * 0.3333333f;
}

int BlurEffectCaller::cpuThreads(int, int) const
{
    // With several threads the image could be cut into tiles, and processCpu takes its banded path
    // only for a tile that covers the whole image.
    return 1;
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
    const kPieceBlur blur(sigma());
    const QImage& src = tools.fSrcBtmp;
    const int width = src.width();
    const int height = src.height();
    if (!(data.fTexTile == kIRect(0, 0, width, height)))
        return blur.blur(src, data.fTexTile, tools.fDstBtmp);
    // Taken once, before the bands start, because bits() may detach the image; the bands then
    // share one pointer and write to their own parts.
    uchar* const bits = tools.fDstBtmp.bits();
    const qsizetype stride = tools.fDstBtmp.bytesPerLine();
    // this thread is one of the scheduler's: the others help
    const int helpers = CpuPieces::sThreads() - 1;
    CpuPieces::sRun(kPieceBlur::sRowBands(height), helpers, [&](const int band) {
        gClearUpperVectorState();
        blur.blurRowBand(src, band, bits, stride);
    });
    // The columns are blurred in place over what the row bands wrote, so the rows must all be done
    // first.
    CpuPieces::sRun(kPieceBlur::sColumnBands(width), helpers, [&](const int band) {
        gClearUpperVectorState();
        blur.blurColumnBand(bits, stride, width, height, band);
    });
}

BlurEffect::BlurEffect()
    : RasterEffect("blur", HardwareSupport::gpuPreffered, false, RasterEffectType::BLUR),
      mRadius(SelfRef::sCreate<QrealAnimator>(10, 0, 999.999, 1, "radius"))
{
    ca_addChild(mRadius);
    ca_setShownProperty(mRadius.get());
    // The margin follows from the radius, so a change of radius has to announce a new margin too.
    connect(mRadius.get(), &QrealAnimator::effectiveValueChanged, this,
            &RasterEffect::forcedMarginChanged);
}

stdsptr<RasterEffectCaller> BlurEffect::getEffectCaller(const qreal relFrame,
                                                        const qreal resolution,
                                                        const qreal influence, BoxRenderData*) const
{
    // The radius is in scene units, so it shrinks with the resolution: 30 at half resolution and
    // full influence blurs by 15 pixels. A radius that counts as zero gets no caller.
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
    // stdDeviation is a sigma, not a radius, hence the division by 3.
    mRadius->saveQrealSVG(exporter, blur, range, "stdDeviation", svgLengthScale() / 3);
    return wrapInFilterSVG(exporter, blur, child);
}
