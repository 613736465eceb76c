/*
 * Supplies the defaults an effect's render work falls back on and computes the rectangles it reads
 * and writes. setSrcRect fills fSrcRect and fDstRect from the source, the clamp rectangle and the
 * margin, so it has to run before anything uses them. A subclass overrides the passes it really
 * has.
 */
#include "rastereffectcaller.h"

#include "effectsrenderer.h"
#include "exceptions.h"
#include "simplemath.h"

#include <algorithm>

RasterEffectCaller::RasterEffectCaller(HardwareSupport hwSupport, bool forceMargin,
                                       const QMargins& margin)
    : fForceMargin(forceMargin), fHwSupport(hwSupport), fMargin(margin)
{
}

void RasterEffectCaller::checkImageSide(const qint64 width, const qint64 height) const
{
    // A side of exactly the maximum passes. The 64-bit parameters let a caller hand in a size past
    // the int range and still get the error.
    const int most = EffectsRenderer::sMaxImageSide;
    if (width > most || height > most)
        RuntimeThrow("The raster effect '" + mEffectName + "' needs an image of " +
                     QString::number(width) + " x " + QString::number(height) +
                     " pixels; at most " + QString::number(most) + " a side");
}

void RasterEffectCaller::processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    // Nothing is drawn here; from this call on hardwareSupport() answers cpuOnly, whatever was
    // declared.
    Q_UNUSED(gl)
    Q_UNUSED(tools)
    mGpuPassMissing = true;
}

void RasterEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData& data)
{
    Q_UNUSED(tools)
    Q_UNUSED(data)
}

// An area of 300 x 300 gives 90000 / 22500 + 1 = 5 pieces, cut to 4 when 4 threads are available.
// The added 1 keeps a small or empty area at one piece.
int RasterEffectCaller::cpuThreads(int available, int area) const
{
    // One piece per 150 x 150 pixels: smaller pieces cost more than they share.
    return std::min(available, area / 22500 + 1);
}

QMargins RasterEffectCaller::getMargin(const kIRect& srcRect)
{
    Q_UNUSED(srcRect)
    return fMargin;
}

void RasterEffectCaller::setSrcRect(const kIRect& srcRect, const kIRect& clipRect)
{
    // Asked through the virtual method, not read from fMargin, because an override may derive the
    // margin from the source rectangle.
    const QMargins m = getMargin(srcRect);
    const kIRect widened(saturatedSub(srcRect.left, m.left()), saturatedSub(srcRect.top, m.top()),
                         saturatedAdd(srcRect.right, m.right()),
                         saturatedAdd(srcRect.bottom, m.bottom()));
    // Horizontally, with a source of 0 to 100, a clamp of 0 to 80 and margins of 10, both
    // rectangles become -10 to 90.
    if (fForceMargin) {
        // The margin reaches past the clamp rectangle too.
        fSrcRect = kIRect(std::max(saturatedSub(clipRect.left, m.left()), widened.left),
                          std::max(saturatedSub(clipRect.top, m.top()), widened.top),
                          std::min(saturatedAdd(clipRect.right, m.right()), widened.right),
                          std::min(saturatedAdd(clipRect.bottom, m.bottom()), widened.bottom));
        fDstRect = fSrcRect;
    } else {
        // The source stays whole and only the destination is clamped: the same numbers give a
        // source of 0 to 100 and a destination of 0 to 80.
        fSrcRect = srcRect;
        fDstRect = kIRect(
            std::max(clipRect.left, widened.left), std::max(clipRect.top, widened.top),
            std::min(clipRect.right, widened.right), std::min(clipRect.bottom, widened.bottom));
    }
}
