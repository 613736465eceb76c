#ifndef RASTEREFFECTCALLER_H
#define RASTEREFFECTCALLER_H

#include "Graphics/krect.h"
#include "Private/Tasks/hardwaresupport.h"
#include "smartPointers/stdselfref.h"

#include <QImage>
#include <QMargins>
#include <QString>

class GpuRenderTools;
class QOpenGLFunctions_3_3_Core;

// The piece of an image one CPU call of an effect works on.
struct CpuRenderData
{
    // In image pixels, right and bottom exclusive.
    kIRect fTexTile;
    // The image's left and top in global pixels, and the whole image's size.
    int fPosX = 0;
    int fPosY = 0;
    int fWidth = 0;
    int fHeight = 0;
};

// What one CPU call of an effect reads and writes. Both images wrap pixels they
// do not own: read through constScanLine/constBits, write through dst's scanLine.
struct CpuRenderTools
{
    // The whole source image; for an effect working in place only its own tile,
    // the same pixels as fDstBtmp, so no piece reads what another one writes.
    QImage fSrcBtmp;
    // The piece's target: its tile of the destination (or of the source in place).
    QImage fDstBtmp;
};

// The work of one raster effect for one render, made on the GUI thread from the
// effect's values at the frame and never touching the effect afterwards.
class RasterEffectCaller : public StdSelfRef
{
public:
    RasterEffectCaller(HardwareSupport hwSupport, bool forceMargin, const QMargins& margin);

    // The default has no GPU pass: the caller then counts as CPU only.
    virtual void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools);
    virtual void processCpu(CpuRenderTools& tools, const CpuRenderData& data);
    virtual int cpuThreads(int available, int area) const;
    virtual bool srcDstSeparation() const { return true; }
    // Whether the CPU pass writes every pixel of its tile: the destination is then not
    // cleared before it.
    virtual bool writesWholeTile() const { return false; }
    virtual QMargins getMargin(const kIRect& srcRect);
    // The shortest side a CPU piece may have: a pass that reads far around its piece
    // asks for fewer, larger pieces, so that less is read twice. 0: any.
    virtual int minPieceSide() const { return 0; }

    // Source and destination rectangles from the source and the clamp rectangle; the
    // edges saturate at the int range instead of overflowing.
    void setSrcRect(const kIRect& srcRect, const kIRect& clipRect);

    // Where the pass runs now: CPU only once the default GPU pass was met.
    HardwareSupport hardwareSupport() const
    {
        return mGpuPassMissing ? HardwareSupport::cpuOnly : fHwSupport;
    }
    bool gpuPassMissing() const { return mGpuPassMissing; }

    // The name of the effect that made the caller, for its errors.
    void setEffectName(const QString& name) { mEffectName = name; }
    const QString& effectName() const { return mEffectName; }
    // Fails naming the effect when the pass would need an image of a side past
    // EffectsRenderer::sMaxImageSide.
    void checkImageSide(qint64 width, qint64 height) const;

    const bool fForceMargin;
    const HardwareSupport fHwSupport;
    const QMargins fMargin;
    kIRect fSrcRect;
    kIRect fDstRect;

private:
    bool mGpuPassMissing = false;
    QString mEffectName;
};

#endif // RASTEREFFECTCALLER_H
