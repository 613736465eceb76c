/*
 * Times image sequence playback and the reload of an externally edited painting, each beside a
 * baseline that does the decoding or loading directly. The work under test finishes through
 * callbacks and signals, so the cases run a local event loop and report time they measure
 * themselves. First passes are kept apart from later ones as counters, and the Fresh cases read
 * the first_ms counter from a run started through runFresh.
 */
#include "Boxes/paintbox.h"
#include "CacheHandlers/imagecachecontainer.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/imagesequencefilehandler.h"
#include "Ora/creatorora.h"
#include "Ora/importora.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/externalpaintapphandler.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "document.h"
#include "freshrun.h"
#include "support/videoclips.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Shared by the ffmpeg call, the end condition of playAll and the per-frame division, which must
// all agree.
constexpr int sFrames = 500;

// 500 PNG frames of testsrc2 at 960 x 540, made once per run.
QString framesFolder()
{
    return benchutil::sharedInput("KELO_BENCH_PNG_FRAMES", "frames", [](const QString& path) {
        QDir().mkpath(path);
        // The three-digit padding makes name order equal frame order for 500 files, which the
        // sorted listing in the decode baseline relies on.
        kelotest::runFfmpeg({"-nostdin", "-f", "lavfi", "-i", "testsrc2=size=960x540:rate=25",
                             "-frames:v", QString::number(sFrames), path + "/f%03d.png"},
                            600000);
    });
}

// Asks for the frames in order through the folder's frame source, at most 16 loads
// outstanding, and returns once every frame is in memory.
void playAll(ImageSequenceCacheHandler& frames)
{
    QEventLoop loop;
    int next = 0;
    int outstanding = 0;
    // Declared before it is assigned because ask and done call each other. Both capture locals by
    // reference, so playAll must not return while a load is outstanding.
    std::function<void()> ask;
    const auto done = [&]() {
        outstanding--;
        ask();
    };
    ask = [&]() {
        while (outstanding < 16 && next < sFrames) {
            const int frame = next++;
            // A null task means there is nothing to wait for, so the frame is fetched at once and
            // takes no slot. When that holds for all the frames, a single call of ask walks the
            // whole sequence.
            if (const auto task = frames.scheduleFrameLoad(frame)) {
                outstanding++;
                // The same callback fills both places, so either one frees the slot and asks for
                // more. The count stays right only if a task calls just one of them.
                task->addDependent({done, done});
            } else {
                frames.getFrameAtFrame(frame);
            }
        }
        if (outstanding == 0 && next >= sFrames)
            loop.quit();
    };
    // The first ask has to run inside exec(): with all frames in memory it reaches quit() straight
    // away, and a quit() before exec() would have no effect, leaving the loop waiting forever.
    QTimer::singleShot(0, &loop, ask);
    loop.exec();
}

// An image sequence of 500 frames played from the start: cold reads and decodes every
// frame (the folder is reloaded first), cached finds every frame in memory.
void BM_ImageSequencePlay(benchmark::State& state, const bool cold)
{
    const QString folder = framesFolder();
    TaskScheduler scheduler(8);
    FilesHandler files;
    const auto handler = files.getFileHandler<ImageSequenceFileHandler>(folder);
    const auto frames = SelfRef::sCreate<ImageSequenceCacheHandler>(handler);
    // This untimed pass brings the frames into memory for the cached case.
    if (!cold)
        playAll(*frames);
    QList<double> perFrameMs;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            handler->reloadAction();
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        playAll(*frames);
        // Reported per frame: a pass of 2000 ms gives 4 ms, handed over as 0.004 because
        // SetIterationTime takes seconds.
        const double ms = timer.nsecsElapsed() * 1e-6 / sFrames;
        state.SetIterationTime(ms * 1e-3);
        perFrameMs << ms;
    }
    state.counters["first_ms"] = perFrameMs.value(0);
    double later = 0;
    // Mean of the passes after the first. With three passes each of the last two adds half its
    // time; with one pass the loop never runs, so there is no division by zero.
    for (int i = 1; i < perFrameMs.count(); i++)
        later += perFrameMs.at(i) / (perFrameMs.count() - 1);
    state.counters["later_ms"] = later;
}
// The case name, iteration count and manual timing all form part of the name that
// BM_ImageSequencePlayFresh passes to runFresh, so change them together.
BENCHMARK_CAPTURE(BM_ImageSequencePlay, cold, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ImageSequencePlay, cached, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ImageSequencePlayFresh(benchmark::State& state)
{
    framesFolder();
    for (auto _ : state) {
        const auto run = benchutil::runFresh("BM_ImageSequencePlay/cold/iterations:3/manual_time");
        // The counter is looked for first because at() throws when the key is missing.
        if (!run.error.isEmpty() || !run.counters.count("first_ms")) {
            state.SkipWithError(("no first pass: " + run.error).toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.counters.at("first_ms") * 1e-3);
    }
}
BENCHMARK(BM_ImageSequencePlayFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same files decoded one after another on one thread; ms a frame.
void BM_PngDecodeBaseline(benchmark::State& state)
{
    const QDir folder(framesFolder());
    // Sorted by name, so files are decoded in frame order.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& file : files) {
            QImageReader reader(folder.filePath(file));
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            benchmark::DoNotOptimize(image.constBits());
        }
        state.SetIterationTime(timer.nsecsElapsed() * 1e-9 / files.count());
    }
}
BENCHMARK(BM_PngDecodeBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

QImage uhdPicture()
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); y++) {
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Opaque pixels are the same premultiplied or not, so qRgba values can be stored directly.
        // The pixel at x = 300, y = 5 becomes red 44, green 5, blue 41.
        for (int x = 0; x < image.width(); x++)
            line[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, 255);
    }
    return image;
}

// the exchange file with its image layer moved by dx
QByteArray exchangeBytes(const OraImageQ& written, const int dx)
{
    OraImageQ image = written;
    // The children are shared pointers, so copying the image alone would still share its layers.
    // The stack and layer are copied as well, which keeps the caller's image unchanged. The casts
    // are unchecked: the first child must be a stack and its first child a PNG layer.
    auto stack =
        std::make_shared<OraStackQ>(static_cast<const OraStackQ&>(*written.children.first()));
    auto layer =
        std::make_shared<OraLayerPNGQ>(static_cast<const OraLayerPNGQ&>(*stack->children.first()));
    layer->x = dx;
    stack->children.first() = layer;
    image.children.first() = stack;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CreatorOra::save(&buffer, image, false);
    return bytes;
}

// A painted 3840 x 2160 key edited outside: each iteration writes the exchange file, its
// layer moved by one more pixel, and waits until the surface holds it; from the write to
// the end of the reload.
void BM_ExternalEditReload(benchmark::State& state)
{
    kSettings settings(8, intKB(0), GpuVendor::unrecognized);
    settings.krita = "true";
    TaskScheduler scheduler(8);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    const auto box = SelfRef::sCreate<PaintBox>();
    scene->addContained(box);
    box->getSurface()->loadPixmap(uhdPicture());
    const auto handler = new ExternalPaintAppHandler(ExternalPaintAppHandler::Krita);
    handler->setupFor(box->getSurface(), "bench");
    // Runs events for half a second after the setup, so that work it queued can finish before the
    // exchange file is read.
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();
    const QString path = handler->filePath();
    const auto written = ImportORA::readOraFileQImage(path);
    int dx = 0;
    QList<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // Encoding the file is kept out of the measured span. The offset is set, not added, so the
        // five writes carry 1 to 5 and no two are alike.
        const QByteArray bytes = exchangeBytes(*written, ++dx);
        state.ResumeTiming();
        QEventLoop loop;
        // Connected before the file is written, so a reload cannot be signalled before the loop
        // listens.
        const auto conn =
            QObject::connect(handler, &ExternalPaintAppHandler::reloaded, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        // Tied to the loop as receiver, so a timer still pending when the iteration ends is
        // dropped with it.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(conn);
        ms << timer.nsecsElapsed() * 1e-6;
        state.SetIterationTime(ms.last() * 1e-3);
    }
    state.counters["first_ms"] = ms.value(0);
    double later = 0;
    for (int i = 1; i < ms.count(); i++)
        later += ms.at(i) / (ms.count() - 1);
    state.counters["later_ms"] = later;
    // Deleted by hand while the box, document and scheduler still exist; those locals go only when
    // the function returns.
    delete handler;
}
BENCHMARK(BM_ExternalEditReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExternalEditReloadFresh(benchmark::State& state)
{
    for (auto _ : state) {
        // Must match the registered name of BM_ExternalEditReload, including its five iterations.
        const auto run = benchutil::runFresh("BM_ExternalEditReload/iterations:5/manual_time");
        if (!run.error.isEmpty() || !run.counters.count("first_ms")) {
            state.SkipWithError(("no first pass: " + run.error).toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.counters.at("first_ms") * 1e-3);
    }
}
BENCHMARK(BM_ExternalEditReloadFresh)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Reading the same file and loading its layer into a surface, directly.
void BM_OraReloadBaseline(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("edit.ora");
    OraImageQ image;
    image.width = 3840;
    image.height = 2160;
    const auto layer = std::make_shared<OraLayerPNGQ>();
    layer->name = "bench";
    layer->src = "data/bench.png";
    const auto source = StdSelfRef::sCreate<DrawableAutoTiledSurface>();
    source->loadPixmap(uhdPicture());
    layer->image = source->toImage(true);
    // The layer sits directly under the image, with no stack between as in exchangeBytes, and the
    // cast in the loop depends on that.
    image.children << layer;
    CreatorOra::save(path, image, false);
    // One surface takes every load, so creating it is not timed.
    const auto surface = StdSelfRef::sCreate<DrawableAutoTiledSurface>();
    for (auto _ : state) {
        const auto read = ImportORA::readOraFileQImage(path);
        surface->loadPixmap(static_cast<OraLayerPNGQ&>(*read->children.first()).image);
    }
}
BENCHMARK(BM_OraReloadBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
