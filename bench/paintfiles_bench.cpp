#include "Boxes/paintbox.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "freshrun.h"
#include "painttarget.h"
#include "penbrush.h"

#include "support/projectfile.h"
#include "support/resourcewatch.h"

#include <QDir>
#include <QImage>

#include <benchmark/benchmark.h>

// A picture of 16,384 px a side, every tile of it different, loaded into a paint box as "Load
// From Image" loads it, a stroke painted across it through the scene's paint target, and the
// project saved in both formats; each is opened again as File > Open reads it. The figure is the
// most memory the open took beyond what the process held, against the tiles the opened frame
// holds (peak_per_tiles), from the fresh pass: in the process that made the files the open reuses
// what making them freed, and its peak says little.
namespace {

constexpr int kSide = 16384;

// what a user might load: smooth colour across, detail within every tile
QImage picture()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; y++) {
        QRgb* const line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; x++)
            line[x] = qRgba(x >> 6, y >> 6, (x * 7 + y * 3) & 255, 255 - ((x ^ y) & 63));
    }
    return image;
}

// The folder of painted.kl and painted.xkl, made once a run.
QString savedProjects()
{
    return benchutil::sharedInput("KELO_BENCH_PAINTED_16384", "painted", [](const QString& path) {
        QDir().mkpath(path);
        TaskScheduler scheduler(1);
        Document document(scheduler);
        Canvas* const scene = document.createNewScene();
        const auto box = SelfRef::sCreate<PaintBox>();
        scene->addContained(box);
        box->getSurface()->loadPixmap(picture());
        PaintTarget& target = scene->getPaintTarget();
        target.setPaintBox(box.get());
        const auto brush = benchutil::pen(20);
        unsigned long time = 1000;
        target.paintPress({100, 100}, time, 1, 0, 0, brush.get());
        for (int i = 1; i <= 400; i++)
            target.paintMove({100. + i * 40, 100. + i * 39}, time += 8, 1, 0, 0, brush.get());
        target.paintRelease();
        target.setPaintBox(nullptr);
        kelotest::saveKl(document, path + "/painted.kl");
        kelotest::saveXkl(document, path + "/painted.xkl");
    });
}

void BM_PaintedPictureReopen(benchmark::State& state, const char* suffix)
{
    const QString path = savedProjects() + "/painted." + suffix;
    TaskScheduler scheduler(1);
    double peak = 0;
    double tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>(scheduler);
        {
            // samples the process's memory every few milliseconds while the file opens
            const kelotest::ResourceWatch watch(1e9, 1L << 30, "reopen");
            state.ResumeTiming();
            kelotest::loadProject(*document, path);
            state.PauseTiming();
            peak = double(watch.peakMegabytes());
        }
        tiles = 0;
        for (const auto& scene : document->getScenes()) {
            for (const auto box : scene->getContainedBoxes()) {
                if (const auto paint = box->toPaintBox())
                    tiles += paint->getSurface()->getCurrentSurface()->getByteCount() / 1048576.;
            }
        }
        document.reset();
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peak;
    state.counters["tiles_mb"] = tiles;
    state.counters["peak_per_tiles"] = tiles > 0 ? peak / tiles : 0;
}
BENCHMARK_CAPTURE(BM_PaintedPictureReopen, kl, "kl")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PaintedPictureReopen, xkl, "xkl")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same, the first open of a fresh process: nothing of the allocator's reused.
void BM_PaintedPictureReopenFresh(benchmark::State& state, const char* suffix)
{
    savedProjects();
    for (auto _ : state) {
        const auto run =
            benchutil::runFresh(QString("BM_PaintedPictureReopen/") + suffix + "/iterations:1");
        if (!run.error.isEmpty() || !run.counters.count("peak_per_tiles")) {
            state.SkipWithError(("no first pass: " + run.error).toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.realTimeNs * 1e-9);
        for (const char* counter : {"peak_mb", "tiles_mb", "peak_per_tiles"})
            state.counters[counter] = run.counters.at(counter);
    }
}
BENCHMARK_CAPTURE(BM_PaintedPictureReopenFresh, kl, "kl")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PaintedPictureReopenFresh, xkl, "xkl")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
