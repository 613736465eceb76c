/*
 * Fades a box's pixels out along a direction by multiplying them with a factor from 0 to 1.
 * WipeEffect freezes its animators into a WipeEffectCaller, whose constructor works out the edge
 * band and folds the direction. The GPU gets these values as uniforms, while processCpu() calls
 * factor() for each pixel.
 */
#include "wipeeffect.h"

#include "Animators/qrealanimator.h"
#include "cpupixelpass.h"
#include "glslfunctions.h"

#include <algorithm>
#include <cmath>

namespace {

// Places the band's start so that it crosses the whole image: at sharpness 0 it goes from -0.5 to
// 1.5, at sharpness 1 from 0 to 1.
double edgeStart(const double sharpness, const double time)
{
    return time * (2 - sharpness) - ((2 - sharpness) - 1) * 0.5;
}

} // namespace

// mX1 is computed from mX0, so mX0 must stay declared first.
WipeEffectCaller::WipeEffectCaller(const HardwareSupport hwSupport, const qreal sharpness,
                                   const qreal direction, const qreal time)
    : UniformsEffectCaller(":/shaders/wipeeffect.frag", hwSupport,
                           {"sharpness", "direction", "time", "x0", "x1"}),
      mSharpness(sharpness), mDirection(direction), mTime(time), mX0(edgeStart(sharpness, time)),
      mX1(1 + mX0 - sharpness)
{
    // Mirroring x turns 120 degrees into 60. A result in the third quarter is flipped instead;
    // there mCorner is negative, and so is the projection it divides, so their ratio stays
    // positive.
    double c = M_PI * mDirection / 180;
    mMirror = GLSL_mod(c, M_PI) > M_PI_2;
    if (mMirror)
        c = M_PI - c;
    mFlip = GLSL_mod(c, 2 * M_PI) > M_PI;
    mAngle = c;
    mCorner = std::sqrt(2.) * std::cos(M_PI_4 - c);
}

// The order must match the uniform names given to the constructor.
WipeEffectCaller::Values WipeEffectCaller::uniformValues() const
{
    return {float(mSharpness), float(M_PI * mDirection / 180), float(mTime), float(mX0),
            float(mX1)};
}

float WipeEffectCaller::factor(double x, const double y) const
{
    if (mMirror)
        x = 1 - x;
    const double a = std::sqrt(x * x + y * y);
    // the corner lies at distance 0 along every direction
    double f = 0;
    // Projects the pixel onto the direction and divides by the far corner's projection, giving 0
    // to 1. The clamp keeps rounding from pushing asin() out of its domain.
    if (a > 0)
        f = std::cos(mAngle - std::asin(std::clamp(y / a, -1., 1.))) * a / mCorner;
    if (mFlip)
        f = 1 - f;
    f += 0.4713998067458238 * (1 - mSharpness);
    if (mX0 > f)
        return 0.f;
    if (f > mX1)
        return 1.f;
    // a pixel on an edge of no width goes with the smooth edge's limit: cleared (at full
    // sharpness mX1 - mX0 is a rounding error, not a width to divide by)
    if (!(mX1 > mX0) || !(mSharpness < 1))
        return 0.f;
    // A cosine ramp: 0 at mX0, 0.5 halfway, 1 at mX1.
    return float(1 - (std::cos((f - mX0) * M_PI / (1 - mSharpness)) + 1) * 0.5);
}

void WipeEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    const double w = data.fWidth;
    const double h = data.fHeight;
    // The pixels are premultiplied, so colour and alpha all take the same factor.
    gForEachPiecePixel(tools, data, [&](const QRgb p, const int x, const int y) {
        const float m = factor(x / w, y / h);
        return qRgba(int(qRed(p) * m), int(qGreen(p) * m), int(qBlue(p) * m), int(qAlpha(p) * m));
    });
}

WipeEffect::WipeEffect()
    : RasterEffect("wipe", HardwareSupport::gpuPreffered, true, RasterEffectType::WIPE),
      mSharpness(SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, "sharpness")),
      mDirection(SelfRef::sCreate<QrealAnimator>(0, -9999, 9999, 1, "direction")),
      mTime(SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, "time"))
{
    ca_addChild(mSharpness);
    ca_addChild(mDirection);
    ca_addChild(mTime);
}

stdsptr<RasterEffectCaller> WipeEffect::getEffectCaller(const qreal relFrame,
                                                        const qreal resolution,
                                                        const qreal influence, BoxRenderData*) const
{
    // Pixel positions are fractions of the image size, so nothing here depends on the resolution.
    Q_UNUSED(resolution)
    return StdSelfRef::sCreate<WipeEffectCaller>(
        instanceHwSupport(), mSharpness->getEffectiveValue(relFrame),
        mDirection->getEffectiveValue(relFrame), mTime->getEffectiveValue(relFrame) * influence);
}
