/*
 * Compares a 5 x 5 box filter run as a raster effect through the task scheduler with the same
 * filter called once on the whole image. Both cases share one generated 3840 x 2160 source and the
 * same filter function, so the difference is the cost or gain of splitting the work. The effect
 * case starts from render data that already holds its image, then handles events until that data
 * reports that it is finished or canceled.
 */
#include "Boxes/boxrenderdata.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcaller.h"
#include "skia/skiahelpers.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kRadius = 2;

// The mean of the 5 x 5 pixels around each pixel of the tile, edges clamped.
void boxFilter(const QImage& src, QImage& dst, const kIRect& tile)
{
    const int w = src.width();
    const int h = src.height();
    for (int y = tile.top; y < tile.bottom; y++) {
        // dst holds just the tile, so its rows and columns count from the tile's corner: with
        // tile.top 100, source row 100 lands in row 0.
        auto out = reinterpret_cast<QRgb*>(dst.scanLine(y - tile.top));
        for (int x = tile.left; x < tile.right; x++) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int dy = -kRadius; dy <= kRadius; dy++) {
                // At y = 0 the offsets -2, -1 and 0 all read row 0, so border pixels weigh more
                // and the divisor stays the same.
                const int sy = qBound(0, y + dy, h - 1);
                const auto line = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
                for (int dx = -kRadius; dx <= kRadius; dx++) {
                    const QRgb p = line[qBound(0, x + dx, w - 1)];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    a += qAlpha(p);
                }
            }
            // 25 is (2 * kRadius + 1) squared for a radius of 2; a change to kRadius must change
            // these divisors too.
            out[x - tile.left] = qRgba(r / 25, g / 25, b / 25, a / 25);
        }
    }
}

class BoxFilterCaller : public RasterEffectCaller
{
public:
    // The margins match the filter's reach, since it reads up to kRadius pixels beyond each side
    // of its tile.
    BoxFilterCaller()
        : RasterEffectCaller(HardwareSupport::cpuOnly, false,
                             QMargins(kRadius, kRadius, kRadius, kRadius))
    {
    }
    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override
    {
        boxFilter(tools.fSrcBtmp, tools.fDstBtmp, data.fTexTile);
    }
};

// Already drawn: the benchmark starts at the effect step.
class DrawnRenderData : public BoxRenderData
{
public:
    DrawnRenderData() : BoxRenderData(nullptr) { fOpacity = 100; }
    void drawSk(kCanvas*) override {}
    void updateRelBoundingRect() override { fRelBoundingRect = QRectF(0, 0, kWidth, kHeight); }

protected:
    void afterProcessing() override { mDone = true; }
    // Cancelling sets the flag as well, or the benchmark's wait would never end.
    void afterCanceled() override { mDone = true; }

public:
    bool mDone = false;
};

const QImage& sourceImage()
{
    // Built on the first call, which both benchmarks make before their timed loops. Alpha is 255
    // throughout, so the colours are valid as premultiplied values.
    static const QImage image = []() {
        QImage result = SkiaHelpers::getPremulRGBAInfo(kWidth, kHeight).makeImage();
        for (int y = 0; y < kHeight; y++) {
            auto line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < kWidth; x++)
                line[x] = qRgba((x * 7) & 255, (y * 3) & 255, (x + y) & 255, 255);
        }
        return result;
    }();
    return image;
}

// The filter cut into pieces by the spawner, on the CPU threads of a scheduler.
void BM_EffectPieces(benchmark::State& state)
{
    TaskScheduler scheduler(int(state.range(0)));
    const QImage& source = sourceImage();
    for (auto _ : state) {
        const auto data = StdSelfRef::sCreate<DrawnRenderData>();
        data->aboutToProcess(Hardware::cpu);
        data->fGlobalRect = QRect(0, 0, kWidth, kHeight);
        data->fRenderedImage = source;
        data->effectsRenderer().add(std::make_shared<BoxFilterCaller>());
        if (!data->nextStep())
            state.SkipWithError("the effect step did not start");
        // The wait sleeps until an event arrives and then checks mDone again, leaving the
        // processor to the worker threads.
        while (!data->mDone)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(data->fRenderedImage.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// The argument is the scheduler's thread count. Real time is used because this thread's CPU time
// would miss the work done on the others.
BENCHMARK(BM_EffectPieces)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same filter over the whole image in one call on this thread.
void BM_EffectOnePiece(benchmark::State& state)
{
    const QImage& source = sourceImage();
    for (auto _ : state) {
        // The destination is allocated inside the timed loop, so its cost is part of the result.
        QImage dst = SkiaHelpers::getPremulRGBAInfo(kWidth, kHeight).makeImage();
        boxFilter(source, dst, kIRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_EffectOnePiece)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
