/*
 * Builds a trail from renders of the same box at other frames and merges them into its current
 * image. getEffectCaller queues those renders and hands them, with the count and opacity, to a
 * MotionBlurCaller, which merges them one after another on the CPU or the GPU, weighted by
 * sampleOpacity. The range methods tell over which frames the result stays the same, which depends
 * on the sampled frames as well as the current one.
 */
#include "motionblureffect.h"

#include "Animators/qrealanimator.h"
#include "Boxes/boundingbox.h"
#include "Boxes/boxrenderdata.h"
#include "glhelpers.h"
#include "gpurendertools.h"
#include "openglrastereffectcaller.h"
#include "simplemath.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

bool MotionBlurCaller::sInitialized = false;
GLuint MotionBlurCaller::sProgramId = 0;
GLint MotionBlurCaller::sOpacity2Loc = -1;
GLint MotionBlurCaller::sRect2Loc = -1;

namespace {

quint32 saturatedByte(const long value)
{
    return quint32(std::clamp(value, 0L, 255L));
}

} // namespace

void replaceIfHigherAlpha(const int x, const int y, QImage& dst, const QImage& src,
                          const double opacity)
{
    // Clips src at the right and bottom edges of dst. x and y must not be negative, as they go
    // unchecked into the row number and the pointer.
    const int rows = std::min(dst.height() - y, src.height());
    const int cols = std::min(dst.width() - x, src.width());
    if (rows <= 0 || cols <= 0)
        return;
    for (int j = 0; j < rows; j++) {
        const auto in = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        const auto out = reinterpret_cast<QRgb*>(dst.scanLine(y + j)) + x;
        for (int i = 0; i < cols; i++) {
            const QRgb s = in[i];
            const long sa = std::lround(qAlpha(s) * opacity);
            const int da = qAlpha(out[i]);
            // This also skips a sample alpha that rounds to 0, so the division below has a
            // positive divisor.
            if (da >= sa)
                continue;
            // The share of the sample that lifts the pixel's alpha to about sa. With sample alpha
            // 200, opacity 0.5 and pixel alpha 40, sa is 100 and m is (1 - 0.4) * 0.5 = 0.3, so
            // alpha becomes 40 + 60 = 100.
            const double m = (1 - double(da) / sa) * opacity;
            const QRgb d = out[i];
            const auto add = [m](const int under, const int over) {
                return saturatedByte(under + std::lround(over * m));
            };
            out[i] = (add(da, qAlpha(s)) << 24) | (add(qRed(d), qRed(s)) << 16) |
                     (add(qGreen(d), qGreen(s)) << 8) | add(qBlue(d), qBlue(s));
        }
    }
}

MotionBlurCaller::MotionBlurCaller(const HardwareSupport hwSupport, const qreal numberSamples,
                                   const qreal opacity,
                                   const QList<stdsptr<BoxRenderData>>& samples)
    : RasterEffectCaller(hwSupport, false, QMargins()), mNumberSamples(numberSamples),
      mOpacity(opacity), mSamples(samples)
{
}

double MotionBlurCaller::sampleOpacity(const int k) const
{
    // The count may be fractional, and the farthest sample then carries the fraction. For 2.5 the
    // three samples get e = 0.5/3.5, 1.5/3.5 and 2.5/3.5, squared about 0.02, 0.18 and 0.51. Just
    // above a count of 2 the new farthest sample starts near 0, so an animated count brings
    // samples in without a jump.
    const double a = mNumberSamples;
    const double d = 1 / (1 + a);
    const double e = (1 - std::ceil(a) + a) * d + k * d;
    return std::clamp(e * e * mOpacity, 0., 1.);
}

void MotionBlurCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    const kIRect& tile = data.fTexTile;
    for (int k = 0; k < mSamples.count(); k++) {
        const auto& sample = mSamples.at(k);
        const QImage& image = sample->fRenderedImage;
        if (image.isNull())
            continue;
        // the piece in the sample's pixels
        const int dx = saturatedSub(sample->fGlobalRect.left(), data.fPosX);
        const int dy = saturatedSub(sample->fGlobalRect.top(), data.fPosY);
        const kIRect rect(saturatedSub(tile.left, dx), saturatedSub(tile.top, dy),
                          saturatedSub(tile.right, dx), saturatedSub(tile.bottom, dy));
        // The part of the tile that the sample covers. For a tile from 0 to 64 and a sample
        // starting at 10, rect runs from -10 to 54; sub then starts at 0 and the piece lands at x
        // = 10 in the destination.
        const kIRect sub(std::max(rect.left, 0), std::max(rect.top, 0),
                         std::min(rect.right, image.width()),
                         std::min(rect.bottom, image.height()));
        if (sub.left >= sub.right || sub.top >= sub.bottom)
            continue;
        const auto bits =
            image.constBits() + qint64(sub.top) * image.bytesPerLine() + qint64(sub.left) * 4;
        // Wraps the sample's pixels without copying them, so it is valid just as long as image.
        // The stride is that of the whole image, because the rows of the part are not adjacent in
        // memory.
        const QImage part(bits, sub.width(), sub.height(), image.bytesPerLine(),
                          QImage::Format_ARGB32_Premultiplied);
        replaceIfHigherAlpha(rect.left < 0 ? -rect.left : 0, rect.top < 0 ? -rect.top : 0,
                             tools.fDstBtmp, part, sampleOpacity(k));
    }
}

void MotionBlurCaller::sInitialize(QOpenGLFunctions_3_3_Core* gl)
{
    // True comes back just after a build, with the new program current; the sampler units and
    // locations set below then hold for later passes.
    if (!gUseEffectProgram(gl, sInitialized, sProgramId, ":/shaders/maxalpha.frag",
                           "Could not initialize a program for MotionBlurCaller"))
        return;
    gl->glUniform1i(gl->glGetUniformLocation(sProgramId, "texture1"), 0);
    gl->glUniform1i(gl->glGetUniformLocation(sProgramId, "texture2"), 1);
    sOpacity2Loc = gl->glGetUniformLocation(sProgramId, "opacity2");
    sRect2Loc = gl->glGetUniformLocation(sProgramId, "rect2");
}

void MotionBlurCaller::processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    tools.switchToOpenGL(gl);
    sInitialize(gl);
    for (int k = 0; k < mSamples.count(); k++) {
        const auto& sample = mSamples.at(k);
        // a sample without an image changes nothing, as on the CPU
        if (sample->fRenderedImage.isNull())
            continue;
        sDrawSample(sample, sampleOpacity(k), tools, gl);
    }
}

void MotionBlurCaller::sDrawSample(const stdsptr<BoxRenderData>& sample, const double opacity,
                                   GpuRenderTools& tools, QOpenGLFunctions_3_3_Core* gl)
{
    // uploaded first: the upload binds its texture where the last one was bound
    kTexture texture;
    if (!tools.imageToTexture(sample->fRenderedImage, texture))
        RuntimeThrow("Could not upload a motion blur sample");
    tools.switchToOpenGL(gl);
    tools.requestTargetFbo().bind(gl);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glUseProgram(sProgramId);
    // The sample goes to unit 1 and the image so far to unit 0, matching the units given to
    // texture2 and texture1 in sInitialize.
    gl->glActiveTexture(GL_TEXTURE1);
    texture.bind(gl);
    gl->glActiveTexture(GL_TEXTURE0);
    tools.getSrcTexture().bind(gl);
    gl->glUniform1f(sOpacity2Loc, float(opacity));
    const QRect& pass = tools.globalRect();
    const QRect& rect = sample->fGlobalRect;
    // QRect::right() is left + width - 1, hence the + 1 here and in the far edges below.
    const float w = float(pass.right() - pass.left() + 1);
    const float h = float(pass.bottom() - pass.top() + 1);
    // The sample's rectangle in fractions of the pass. With a pass from 100 to 299 and a sample
    // from 150 to 249, the horizontal pair is 50/200 = 0.25 and 150/200 = 0.75.
    gl->glUniform4f(sRect2Loc, (rect.left() - pass.left()) / w, (rect.top() - pass.top()) / h,
                    (rect.right() - pass.left() + 1) / w, (rect.bottom() - pass.top() + 1) / h);
    gl->glBindVertexArray(tools.getSquareVAO());
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The merged image becomes the source for the next sample.
    tools.swapTextures();
}

MotionBlurEffect::MotionBlurEffect()
    : RasterEffect("motion blur", HardwareSupport::gpuPreffered, false,
                   RasterEffectType::MOTION_BLUR),
      mOpacity(SelfRef::sCreate<QrealAnimator>("opacity")),
      mNumberSamples(SelfRef::sCreate<QrealAnimator>("samples count")),
      mFrameStep(SelfRef::sCreate<QrealAnimator>("frame step"))
{
    // In percent: getEffectCaller multiplies by 0.01, and sampleOpacity clamps what exceeds 1.
    mOpacity->setValueRange(0, 999);
    mOpacity->setCurrentBaseValue(100);
    mNumberSamples->setValueRange(0, 99);
    mNumberSamples->setCurrentBaseValue(1);
    // A positive step samples earlier frames, a negative one later frames.
    mFrameStep->setValueRange(-999, 999);
    mFrameStep->setCurrentBaseValue(1);
    ca_addChild(mOpacity);
    ca_addChild(mNumberSamples);
    ca_addChild(mFrameStep);
}

stdsptr<RasterEffectCaller> MotionBlurEffect::getEffectCaller(const qreal relFrame,
                                                              const qreal resolution,
                                                              const qreal influence,
                                                              BoxRenderData* const data) const
{
    Q_UNUSED(resolution)
    // a sample's set-up asks again: samples never carry a trail themselves
    if (mBlocked)
        return nullptr;
    // queExternalRender below can lead back into this method; the rollback clears the flag on
    // whichever return is taken.
    const QScopedValueRollback<bool> blocked(mBlocked, true);
    const auto box = owningBox();
    if (!box || !data)
        return nullptr;
    const iValueRange still = box->prp_getIdenticalRelRange(int(relFrame));
    const qreal opacity = mOpacity->getEffectiveValue(relFrame);
    const qreal step = mFrameStep->getEffectiveValue(relFrame);
    if (isZero4Dec(step))
        return nullptr;
    // The influence scales both the count and, at the end, the opacity: at 0.5, four samples
    // become two at half the opacity.
    const qreal count = mNumberSamples->getEffectiveValue(relFrame) * influence;
    const int n = int(std::ceil(count));
    if (n <= 0)
        return nullptr;
    QList<stdsptr<BoxRenderData>> samples;
    // Starts at the farthest sample, the order sampleOpacity expects, and stops one step short of
    // the current frame: frame 10 with three samples and step 2 gives 4, 6 and 8.
    qreal frame = relFrame - n * step;
    for (int i = 0; i < n; i++, frame += step) {
        // the box looks the same there as now
        if (still.min <= frame && frame <= still.max)
            continue;
        const auto sample = box->queExternalRender(frame, true);
        if (!sample)
            continue;
        // A finished sample's rectangle can be handed to data at once. An unfinished one gets data
        // as its blur target and as a dependent instead.
        if (sample->finished()) {
            const QRect& r = sample->fGlobalRect;
            data->fOtherGlobalRects << QRectF(r.left(), r.top(), r.width(), r.height());
        } else {
            sample->fMotionBlurTarget = data;
            sample->addDependent(data);
        }
        samples << sample;
    }
    if (samples.isEmpty())
        return nullptr;
    return StdSelfRef::sCreate<MotionBlurCaller>(instanceHwSupport(), count,
                                                 opacity * 0.01 * influence, samples);
}

iValueRange MotionBlurEffect::getMotionBlurPropsIdenticalRange(const int relFrame) const
{
    const auto box = owningBox();
    if (!box)
        return iValueRange::EMINMAX;
    const iValueRange r = box->getMotionBlurIdenticalRange(relFrame, true);
    if (r == iValueRange::EMINMAX)
        return r;
    const qreal span =
        mNumberSamples->getEffectiveValue(relFrame) * mFrameStep->getEffectiveValue(relFrame);
    // Rounds away from zero, so a partial frame of reach counts as a whole one: 1.5 gives 2 and
    // -1.5 gives -2.
    const int n = int(span > 0 ? std::ceil(span) : std::floor(span));
    if (n == 0)
        return r;
    // p is the reach back and q the reach ahead; at most one of them is above 0.
    const int p = std::max(n, 0);
    const int q = std::max(-n, 0);
    // The trail reaches out of the range where the box stays the same, so the result holds for
    // this frame alone. With a range of 10 to 30 and p = 4, frame 12 returns itself, while frame
    // 20 gets 14 to 30.
    if (relFrame - r.min < p || r.max - relFrame < q)
        return {relFrame, relFrame};
    // An end at EMIN or EMAX stands for no limit and is passed on unshifted.
    if (r.min == iValueRange::EMIN)
        return {r.min, r.max - q};
    if (r.max == iValueRange::EMAX)
        return {r.min + p, r.max};
    return {std::min(r.min + p, relFrame), std::max(r.max - q, relFrame)};
}

iValueRange MotionBlurEffect::prp_getIdenticalRelRange(const int relFrame) const
{
    const iValueRange own = RasterEffect::prp_getIdenticalRelRange(relFrame);
    // without a box (kept by the undo stack) only its own values count
    if (!owningBox())
        return own;
    return getMotionBlurPropsIdenticalRange(relFrame) * own;
}
