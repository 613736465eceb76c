/*
 * Fades an image by multiplying its pixels with a soft mask cut from value noise, where low noise
 * values vanish first as time rises. NoiseFadeEffect freezes its animated values in a caller,
 * which either passes them on as uniforms or computes the mask itself in processCpu. There noise
 * sums octaves of n, which blends the lattice values of r.
 */
#include "noisefadeeffect.h"

#include "Animators/qrealanimator.h"
#include "cpupixelpass.h"
#include "glslfunctions.h"

#include <cmath>

namespace {

constexpr double kLeastSize = 1e-4;

double awayFromZero(const double size)
{
    // The sign survives: -0.00005 becomes -0.0001, while 0 itself goes to the positive side.
    if (std::abs(size) >= kLeastSize)
        return size;
    return size < 0 ? -kLeastSize : kLeastSize;
}

} // namespace

NoiseFadeEffectCaller::NoiseFadeEffectCaller(const HardwareSupport hwSupport, const qreal seed,
                                             const qreal size, const qreal sharpness,
                                             const qreal time)
    : UniformsEffectCaller(":/shaders/noisefadeeffect.frag", hwSupport,
                           {"seed", "size", "sharpness", "time"}),
      mSeed(seed), mSize(awayFromZero(size)), mSharpness(sharpness), mTime(time)
{
}

NoiseFadeEffectCaller::Values NoiseFadeEffectCaller::uniformValues() const
{
    // Same order as the names given to the base class in the constructor.
    return {float(mSeed), float(mSize), float(mSharpness), float(mTime)};
}

double NoiseFadeEffectCaller::r(const QPointF& p) const
{
    // A seed of 1 moves the angle by just 0.00086, but the factor 1127.53 makes that a change of
    // up to 0.97 before fract.
    const double s = 0.00001 * mSeed;
    return GLSL_fract(std::cos((p.x() + s) * 42.98 + (p.y() + s) * 43.23) * 1127.53);
}

double NoiseFadeEffectCaller::n(const QPointF& p) const
{
    const QPointF f = GLSL_floor(p);
    // Smoothed weights flatten the slope at the cell borders, so neighbouring cells join without a
    // crease.
    const QPointF w = GLSL_smoothstep(QPointF(0, 0), QPointF(1, 1), GLSL_fract(p));
    const double h1 = GLSL_mix(r(f), r(f + QPointF(1, 0)), w.x());
    const double h2 = GLSL_mix(r(f + QPointF(0, 1)), r(f + QPointF(1, 1)), w.x());
    return GLSL_mix(h1, h2, w.y());
}

double NoiseFadeEffectCaller::noise(const QPointF& p) const
{
    // At size 1 the widest cells measure 0.032; processCpu spans 0.4 over the image, which makes
    // 12.5 of them across.
    const double s = mSize * 0.001;
    return 0.58 * n(p / (32 * s)) + 0.2 * n(p / (16 * s)) + 0.1 * n(p / (8 * s)) +
           0.05 * n(p / (4 * s)) + 0.02 * n(p / (2 * s)) + 0.0125 * n(p / s);
}

void NoiseFadeEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    const double t = std::abs(std::sin(M_PI_2 * mTime));
    // Half the width of the soft edge: 0.1875 at sharpness 0 and 0.00025 at 1, so the two edges
    // below stay apart.
    const double b = 0.25 * (0.75 - 0.749 * mSharpness);
    const double w = data.fWidth;
    const double h = data.fHeight;
    gForEachPiecePixel(tools, data, [&](const QRgb p, const int x, const int y) {
        const double v = noise(QPointF(x / w * 0.4, y / h * 0.4));
        // The edges run downwards, so low noise gives 0. With t = 0.5 and b = 0.1875, noise up to
        // 0.3125 is gone, 0.5 is halved and 0.6875 or more is kept.
        const double m = 1 - GLSL_smoothstep(t + b, t - b, v);
        return qRgba(int(qRed(p) * m), int(qGreen(p) * m), int(qBlue(p) * m), int(qAlpha(p) * m));
    });
}

NoiseFadeEffect::NoiseFadeEffect()
    : RasterEffect("noise fade", HardwareSupport::gpuPreffered, false,
                   RasterEffectType::NOISE_FADE),
      mSeed(SelfRef::sCreate<QrealAnimator>(0, -999.99, 999.99, 0.01, "seed")),
      mSize(SelfRef::sCreate<QrealAnimator>(1, -9.99, 9.99, 0.01, "size")),
      mSharpness(SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, "sharpness")),
      mTime(SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, "time"))
{
    ca_addChild(mSeed);
    ca_addChild(mSize);
    ca_addChild(mSharpness);
    ca_addChild(mTime);
}

stdsptr<RasterEffectCaller> NoiseFadeEffect::getEffectCaller(const qreal relFrame,
                                                             const qreal resolution,
                                                             const qreal influence,
                                                             BoxRenderData*) const
{
    Q_UNUSED(resolution)
    return StdSelfRef::sCreate<NoiseFadeEffectCaller>(
        instanceHwSupport(), mSeed->getEffectiveValue(relFrame), mSize->getEffectiveValue(relFrame),
        mSharpness->getEffectiveValue(relFrame), mTime->getEffectiveValue(relFrame) * influence);
}
