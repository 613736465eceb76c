#include "customrastereffect.h"

#include "gpurendertools.h"
#include "openglrastereffectcaller.h"
#include "rastereffectcaller.h"

namespace {

// Premultiplied colour stays valid: a channel above its alpha would carry into the next
// one wherever the image is composited.
void clampPiece(QImage& piece)
{
    for (int y = 0; y < piece.height(); y++) {
        auto line = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < piece.width(); x++) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            line[x] = qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
        }
    }
}

// A plug-in's caller behind a guard: a failure inside it becomes an error naming the
// library, so the render that runs it is canceled and reported instead of taking the
// program down, and its results are clamped on hand-back.
class GuardedCaller : public RasterEffectCaller
{
public:
    GuardedCaller(const stdsptr<RasterEffectCaller>& caller, const QString& pluginPath,
                  const std::shared_ptr<std::atomic<bool>>& noGpuPass)
        : RasterEffectCaller(noGpuPass->load() ? HardwareSupport::cpuOnly : caller->fHwSupport,
                             caller->fForceMargin, caller->fMargin),
          mCaller(caller), mPluginPath(pluginPath), mNoGpuPass(noGpuPass)
    {
    }

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override
    {
        shareRects();
        guard("processGpu", [&] { mCaller->processGpu(gl, tools); });
        if (mCaller->gpuPassMissing()) {
            mNoGpuPass->store(true);
            // marks this one CPU only as well
            RasterEffectCaller::processGpu(gl, tools);
            return;
        }
        clampOnGpu(gl, tools);
    }

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override
    {
        guard("processCpu", [&] { mCaller->processCpu(tools, data); });
        clampPiece(tools.fDstBtmp);
    }

    int cpuThreads(int available, int area) const override
    {
        // read once before the pieces run: a time to hand the rectangles over
        shareRects();
        return guard("cpuThreads", [&] { return mCaller->cpuThreads(available, area); });
    }

    bool srcDstSeparation() const override
    {
        return guard("srcDstSeparation", [&] { return mCaller->srcDstSeparation(); });
    }

    QMargins getMargin(const kIRect& srcRect) override
    {
        return guard("getMargin", [&] { return mCaller->getMargin(srcRect); });
    }

    int minPieceSide() const override
    {
        return guard("minPieceSide", [&] { return mCaller->minPieceSide(); });
    }

private:
    template <class F> auto guard(const char* entry, const F& call) const -> decltype(call())
    {
        return gGuardPluginCall(mPluginPath, entry, call);
    }

    // the plug-in's caller sees the rectangles the renderer set on this one
    void shareRects() const
    {
        mCaller->fSrcRect = fSrcRect;
        mCaller->fDstRect = fDstRect;
    }

    const stdsptr<RasterEffectCaller> mCaller;
    const QString mPluginPath;
    const std::shared_ptr<std::atomic<bool>> mNoGpuPass;
};

} // namespace

CustomRasterEffect::CustomRasterEffect(const QString& name, const HardwareSupport hwSupport,
                                       const bool hwInterchangeable)
    : RasterEffect(name, hwSupport, hwInterchangeable, RasterEffectType::CUSTOM),
      mNoGpuPass(std::make_shared<std::atomic<bool>>(false))
{
}

CustomIdentifier CustomRasterEffect::guardedIdentifier() const
{
    return gGuardPluginCall(mPluginPath, "getIdentifier", [this] { return getIdentifier(); });
}

void CustomRasterEffect::writeIdentifier(kWriteStream& dst) const
{
    const auto id = guardedIdentifier();
    RasterEffect::writeIdentifier(dst);
    id.write(dst);
}

void CustomRasterEffect::writeIdentifierXKL(QDomElement& ele) const
{
    const auto id = guardedIdentifier();
    RasterEffect::writeIdentifierXKL(ele);
    id.writeXKL(ele);
}

bool CustomRasterEffect::skipAtZeroInfluence(const qreal relFrame) const
{
    return gGuardPluginCall(mPluginPath, "skipZeroInfluence",
                            [&] { return skipZeroInfluence(relFrame); });
}

stdsptr<RasterEffectCaller> CustomRasterEffect::makeFrameCaller(const qreal relFrame,
                                                                const qreal resolution,
                                                                const qreal influence,
                                                                BoxRenderData* const data) const
{
    const auto caller = gGuardPluginCall(mPluginPath, "getEffectCaller", [&] {
        return getEffectCaller(relFrame, resolution, influence, data);
    });
    if (!caller)
        return nullptr;
    return StdSelfRef::sCreate<GuardedCaller>(caller, mPluginPath, mNoGpuPass);
}

void iniCustomRasterEffect(const QString& path)
{
    RasterEffectPlugins::sLoadCustom(path);
}

std::unique_ptr<PluginFolderLoader> gRasterEffectsLoader(const QString& settingsDir)
{
    return std::make_unique<PluginFolderLoader>(settingsDir + "/RasterEffects", "RasterEffect",
                                                &iniCustomRasterEffect);
}
