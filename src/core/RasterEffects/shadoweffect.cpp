/*
 * Puts a blurred, tinted copy of a box's alpha beneath the box, on the GPU or the CPU.
 * ShadowEffect owns the animated values; getEffectCaller() scales them for one frame and freezes
 * them, with the margin they need, in a ShadowEffectCaller. Both render paths of the caller take
 * their blur width from sigma() and their offset from shift(), so they have to keep using these
 * two to agree. The GPU path also relies on a shader program and uniform locations that all
 * callers share. saveShadowSVG() exports the same animators as an SVG filter instead.
 */
#include "shadoweffect.h"

#include "Animators/coloranimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Graphics/kpieceblur.h"
#include "gpugaussianpass.h"
#include "gpurendertools.h"
#include "openglrastereffectcaller.h"
#include "simplemath.h"
#include "svgexporter.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared by all callers: the locations are looked up when gUseEffectProgram() returns true and
// reused by the draws after that.
bool sInitialized = false;
GLuint sProgramId = 0;
GLint sColorU = -1;
GLint sOpacityU = -1;

const QString sShaderPath = ":/shaders/shadoweffect.frag";

// Rounds up so that a partly covered pixel still gets room, and turns a negative side into none:
// 2.1 gives 3, -4.5 gives 0.
int atLeastZero(const double side)
{
    return std::max(0, int(std::ceil(side)));
}

} // namespace

// The radius, translation and opacity are narrowed to float once here, so both render paths start
// from identical values.
ShadowEffectCaller::ShadowEffectCaller(const HardwareSupport hwSupport, const QMargins& margin,
                                       const double radius, const QColor& color,
                                       const QPointF& translation, const double opacity)
    : RasterEffectCaller(hwSupport, true, margin), mRadius(float(radius)), mColor(color),
      mTranslation(QPointF(float(translation.x()), float(translation.y()))),
      mOpacity(float(opacity))
{
}

// The radius counts as three sigmas: a radius of 30 blurs with a sigma of 10. The margins allow
// for the radius, so changing this ratio means changing them and the SVG export too.
float ShadowEffectCaller::sigma() const
{
    return mRadius * 0.3333333f;
}

QPoint ShadowEffectCaller::shift() const
{
    return QPoint(int(std::lround(mTranslation.x())), int(std::lround(mTranslation.y())));
}

// Grows with the blur: a reach of 30 pixels asks for pieces at least 120 pixels wide and high.
int ShadowEffectCaller::minPieceSide() const
{
    return 4 * kPieceBlur(sigma()).reach();
}

// Blurs in two passes, across and then down, and lets each pass carry the shift along its own
// axis. A third pass combines the finished shadow with the untouched source.
void ShadowEffectCaller::processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    tools.switchToOpenGL(gl);
    const QPoint by = shift();
    auto& target = tools.requestTargetFbo();
    target.bind(gl);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    GpuGaussianPass::draw(gl, tools, tools.getSrcTexture(), sigma(), false, by.x());
    // The box itself is needed at the end: the passes between go through a third
    // texture, trading it with the target's.
    kTexture& spare = tools.requestSpareTexture();
    // After this swap the spare texture holds the horizontal pass and the target draws into what
    // was the spare. That texture may hold old pixels, hence the clear.
    target.swapTexture(gl, spare);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    GpuGaussianPass::draw(gl, tools, spare, sigma(), true, by.y());
    // Now the spare holds the finished shadow, and the target has the texture of the first pass
    // back, which must be cleared before the final draw.
    target.swapTexture(gl, spare);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (gUseEffectProgram(gl, sInitialized, sProgramId, sShaderPath,
                          std::string("Could not initialize a program for '") + sShaderPath +
                              "'")) {
        // Sampler units are part of the program's state, so setting them once is enough. They must
        // match the units bound below: 0 for the box, 1 for the shadow.
        gl->glUniform1i(gl->glGetUniformLocation(sProgramId, "texture"), 0);
        gl->glUniform1i(gl->glGetUniformLocation(sProgramId, "shadow"), 1);
        sColorU = gl->glGetUniformLocation(sProgramId, "color");
        sOpacityU = gl->glGetUniformLocation(sProgramId, "opacity");
    }
    gl->glUniform4f(sColorU, float(mColor.redF()), float(mColor.greenF()), float(mColor.blueF()),
                    float(mColor.alphaF()));
    gl->glUniform1f(sOpacityU, mOpacity);
    // Unit 1 is filled first so that unit 0 is the active one again afterwards.
    gl->glActiveTexture(GL_TEXTURE1);
    spare.bind(gl);
    gl->glActiveTexture(GL_TEXTURE0);
    tools.getSrcTexture().bind(gl);
    gl->glBindVertexArray(tools.getSquareVAO());
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    tools.swapTextures();
}

// Works on one tile: blurs just the part of the source that its shadow comes from, then lays the
// box's pixels over the result.
void ShadowEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    const kIRect& tile = data.fTexTile;
    // A shadow moved by 10 is fetched from 10 pixels back: a tile from 100 to 164 reads 90 to 154.
    // The subtraction below saturates, so an extreme shift cannot overflow.
    const QPoint by = shift();
    // where the shadow of the piece comes from in the source
    const kIRect from(saturatedSub(tile.left, by.x()), saturatedSub(tile.top, by.y()),
                      saturatedSub(tile.right, by.x()), saturatedSub(tile.bottom, by.y()));
    QImage blurred(tile.width(), tile.height(), QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation only by being null; its scan lines could not be used
    // then.
    if (blurred.isNull())
        RuntimeThrow("Could not allocate the shadow of a " + std::to_string(tile.width()) + " x " +
                     std::to_string(tile.height()) + " piece");
    kPieceBlur(sigma()).blur(tools.fSrcBtmp, from, blurred);
    const double red = mColor.redF();
    const double green = mColor.greenF();
    const double blue = mColor.blueF();
    // The colour's own alpha and the opacity multiply: 0.5 and 0.5 leave a shadow at a quarter of
    // full strength.
    const double alpha = mColor.alphaF() * mOpacity;
    for (int y = 0; y < tile.height(); y++) {
        // The source is addressed in texture coordinates, so the tile's offset is added; the
        // blurred image and the destination both start at the tile's corner.
        const auto box =
            reinterpret_cast<const QRgb*>(tools.fSrcBtmp.constScanLine(tile.top + y)) + tile.left;
        const auto shadow = reinterpret_cast<const QRgb*>(blurred.constScanLine(y));
        const auto out = reinterpret_cast<QRgb*>(tools.fDstBtmp.scanLine(y));
        for (int x = 0; x < tile.width(); x++) {
            // the matrix works on unpremultiplied colour: each channel and the alpha
            // follow the blurred alpha, and the colour is premultiplied by the latter
            const double a = qAlpha(shadow[x]) / 255.;
            const double sa = std::clamp(alpha * a, 0., 1.);
            // How much of the shadow shows through the box, on the 0 to 255 scale: 0 under an
            // opaque pixel, 255 under an empty one.
            const double keep = 255 * (1 - qAlpha(box[x]) / 255.);
            // For a white shadow at full opacity, a blurred alpha of 128 and an empty box pixel, a
            // is 0.502, so a channel gets 0.502 * 0.502 * 255 = 64 and the alpha 128. The tint
            // factor is at most 1, so no channel gains more than the alpha does and the result
            // stays validly premultiplied.
            const auto channel = [&](const int under, const double tint) {
                return int(std::lround(under + std::clamp(tint * a, 0., 1.) * sa * keep));
            };
            out[x] =
                qRgba(channel(qRed(box[x]), red), channel(qGreen(box[x]), green),
                      channel(qBlue(box[x]), blue), int(std::lround(qAlpha(box[x]) + sa * keep)));
        }
    }
}

ShadowEffect::ShadowEffect()
    : RasterEffect("shadow", HardwareSupport::gpuPreffered, false, RasterEffectType::SHADOW),
      mBlurRadius(SelfRef::sCreate<QrealAnimator>("blur radius")),
      mTranslation(SelfRef::sCreate<QPointFAnimator>("translation")),
      mColor(SelfRef::sCreate<ColorAnimator>()),
      mOpacity(SelfRef::sCreate<QrealAnimator>(1, 0, 1, 0.01, "opacity"))
{
    mBlurRadius->setValueRange(0, 300);
    mBlurRadius->setCurrentBaseValue(10);
    mTranslation->setValuesRange(-1000, 1000);
    // With no translation the default shadow lies straight under the box, so only its blurred rim
    // shows around an opaque one.
    mTranslation->setBaseValue(QPointF(0, 0));
    mColor->setColor(Qt::black);
    ca_addChild(mBlurRadius);
    ca_addChild(mTranslation);
    ca_addChild(mColor);
    ca_addChild(mOpacity);
    ca_setShownProperty(mColor.get());
}

// Radius and translation are lengths and follow the resolution. Each side's margin is the radius
// plus the movement towards that side: a radius of 10 moved right by 4 needs 6 on the left, 14 on
// the right and 10 above and below. Moved right by 20, it needs 0 on the left and 30 on the right.
stdsptr<RasterEffectCaller> ShadowEffect::getEffectCaller(const qreal relFrame,
                                                          const qreal resolution,
                                                          const qreal influence,
                                                          BoxRenderData*) const
{
    const qreal r = mBlurRadius->getEffectiveValue(relFrame) * resolution;
    const QPointF t = mTranslation->getEffectiveValue(relFrame) * resolution;
    const QColor color = mColor->getColor(relFrame);
    const qreal opacity = mOpacity->getEffectiveValue(relFrame) * influence;
    // a shadow moved further than it spreads needs no room behind it
    const QMargins margin(atLeastZero(r - t.x()), atLeastZero(r - t.y()), atLeastZero(r + t.x()),
                          atLeastZero(r + t.y()));
    return StdSelfRef::sCreate<ShadowEffectCaller>(instanceHwSupport(), margin, r, color, t,
                                                   opacity);
}

QDomElement ShadowEffect::saveShadowSVG(SvgExporter& exporter, const iValueRange& range,
                                        const QDomElement& child) const
{
    const qreal scale = svgLengthScale();
    auto shadow = exporter.createElement("feDropShadow");
    mTranslation->getXAnimator()->saveQrealSVG(exporter, shadow, range, "dx", scale);
    mTranslation->getYAnimator()->saveQrealSVG(exporter, shadow, range, "dy", scale);
    mColor->saveColorSVG(exporter, shadow, range, "flood-color");
    mOpacity->saveQrealSVG(exporter, shadow, range, "flood-opacity");
    // The deviation is a third of the radius, as in sigma(), so the exported blur matches the
    // rendered one.
    mBlurRadius->saveQrealSVG(exporter, shadow, range, "stdDeviation", scale / 3);
    return wrapInFilterSVG(exporter, shadow, child);
}
