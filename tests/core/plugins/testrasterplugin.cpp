// A raster effect plug-in for the loading tests that inverts the colours on the CPU, piece
// by piece, built in two forms from this one source: whole, and with a pass that throws a
// value that is no std::exception (KELO_TEST_RASTER_PLUGIN_THROWING). It inverts as if
// the colours were not premultiplied: at partial alpha its results lie above their alpha,
// as careless outside code's would.
#include "testrasterplugin.h"
#include "RasterEffects/rastereffectcaller.h"
#include "RasterEffects/rastereffectplugin.h"

#include <atomic>

namespace {

std::atomic<int> gPieces{0};

class InvertCaller : public RasterEffectCaller
{
public:
    InvertCaller() : RasterEffectCaller(HardwareSupport::cpuOnly, false, QMargins()) {}

    // a piece for each thread even for small images
    int cpuThreads(int available, int) const override { return available; }

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override
    {
        gPieces++;
#ifdef KELO_TEST_RASTER_PLUGIN_THROWING
        throw 42;
#endif
        const kIRect& tile = data.fTexTile;
        for (int y = tile.top; y < tile.bottom; y++) {
            const auto src = reinterpret_cast<const QRgb*>(tools.fSrcBtmp.constScanLine(y));
            const auto dst = reinterpret_cast<QRgb*>(tools.fDstBtmp.scanLine(y - tile.top));
            for (int x = tile.left; x < tile.right; x++) {
                const QRgb p = src[x];
                dst[x - tile.left] =
                    qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), qAlpha(p));
            }
        }
    }
};

class InvertEffect : public CustomRasterEffect
{
public:
    InvertEffect() : CustomRasterEffect("invert", HardwareSupport::cpuOnly, false) {}

    stdsptr<RasterEffectCaller> getEffectCaller(qreal, qreal, qreal, BoxRenderData*) const override
    {
        return StdSelfRef::sCreate<InvertCaller>();
    }
    CustomIdentifier getIdentifier() const override { return testRasterPluginIdentifier(); }
};

} // namespace

QSharedPointer<CustomRasterEffect> kCreateNewestVersion()
{
    return SelfRef::sCreate<InvertEffect>();
}

QSharedPointer<CustomRasterEffect> kCreate(const CustomIdentifier& id)
{
    if (!(id == testRasterPluginIdentifier()))
        return nullptr;
    return SelfRef::sCreate<InvertEffect>();
}

QString kName()
{
    return "Invert";
}

CustomIdentifier kIdentifier()
{
    return testRasterPluginIdentifier();
}

bool kSupports(const CustomIdentifier& id)
{
    return id.fIdentifier == testRasterPluginIdentifier().fIdentifier;
}

const char* kPluginKind()
{
    return "RasterEffect";
}

// how many pieces the passes ran, for the tests
extern "C" Q_DECL_EXPORT int keloTestPieces()
{
    return gPieces;
}
