#include "FileCacheHandlers/filedatacachehandler.h"
#include "FileCacheHandlers/videodatahandler.h"
#include "FileCacheHandlers/videoframehandler.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "freshrun.h"
#include "support/videoclips.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 20 s of 1080p at 25 fps, keyframes two seconds apart, made once per run in a folder of
// its own. A fresh-process child finds the parent's clip through the environment, which
// it inherits, instead of encoding it again.
QString clipPath()
{
    return benchutil::sharedInput("KELO_BENCH_VIDEO_CLIP", "testsrc2-1080p25-20s-gop50.mp4",
                                  [](const QString& path) {
                                      kelotest::makeClip(path, {1920, 1080}, 25, 20,
                                                         {"-c:v", "libx264", "-preset", "medium",
                                                          "-g", "50", "-pix_fmt", "yuv420p"});
                                  });
}

constexpr int sFrames = 100;

// The tool's own time to decode and convert one frame, without starting up: the time it
// reports for 100 frames less the time for 1, over the 99 between.
void BM_VideoFfmpegCli(benchmark::State& state)
{
    const QString clip = clipPath();
    const auto rtime = [&clip](int frames) {
        const QString tool = QStandardPaths::findExecutable("ffmpeg");
        QProcess process;
        process.start(tool, {"-nostdin", "-benchmark", "-i", clip, "-frames:v",
                             QString::number(frames), "-pix_fmt", "bgra", "-f", "null", "-"});
        process.waitForFinished(-1);
        const auto match = QRegularExpression("rtime=([0-9.]+)s")
                               .match(QString::fromUtf8(process.readAllStandardError()));
        return match.hasMatch() ? match.captured(1).toDouble() : -1.;
    };
    for (auto _ : state) {
        const double one = rtime(1);
        const double hundred = rtime(sFrames);
        if (one < 0 || hundred < 0) {
            state.SkipWithError("ffmpeg gave no rtime");
            return;
        }
        state.SetIterationTime((hundred - one) / (sFrames - 1));
    }
}
BENCHMARK(BM_VideoFfmpegCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

enum class Order
{
    sequential,
    queued,
    random
};

// Runs the event loop until the loads of the frames are done. A loader goes once it is
// done, so each is followed from the moment it is queued.
void loadAll(VideoFrameHandler& frames, const QList<int>& frameList)
{
    int left = 0;
    QEventLoop loop;
    const auto done = [&]() {
        if (--left == 0)
            loop.quit();
    };
    for (const int frame : frameList) {
        if (const auto task = frames.scheduleFrameLoad(frame)) {
            left++;
            task->addDependent({done, done});
        }
    }
    if (left > 0)
        loop.exec();
}

// Through a frame handler over an empty cache, the time per frame: as playback asks for
// frames (sequential: each once the one before is in, as a preview renders frame after
// frame), all queued at once (queued), or as scrubbing asks for them one by one (random).
// The first iteration opens the input too.
void BM_VideoFrames(benchmark::State& state, const Order order)
{
    const QString clip = clipPath();
    TaskScheduler scheduler;
    QSharedPointer<VideoDataHandler> data;
    QSharedPointer<VideoFrameHandler> frames;
    std::mt19937 random(34);
    QList<double> perFrameMs;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 timed = 0;
        if (!frames) {
            data = FileDataCacheHandler::sCreateDataHandler<VideoDataHandler>(clip);
            frames = SelfRef::sCreate<VideoFrameHandler>(data);
        }
        if (order == Order::sequential) {
            for (int frame = 0; frame < sFrames; frame++)
                loadAll(*frames, {frame});
            timed = timer.nsecsElapsed();
            // off the clock: what was decoded past the last frame, and the cache
            scheduler.waitTillFinished();
            data->clearCache();
        } else if (order == Order::queued) {
            QList<int> frameList;
            for (int frame = 0; frame < sFrames; frame++)
                frameList << frame;
            loadAll(*frames, frameList);
            timed = timer.nsecsElapsed();
            scheduler.waitTillFinished();
            data->clearCache();
        } else {
            const int count = frames->getFrameCount();
            for (int i = 0; i < sFrames; i++) {
                const int frame = std::uniform_int_distribution<int>(0, count - 1)(random);
                loadAll(*frames, {frame});
                timed += timer.nsecsElapsed();
                // off the clock: the neighbours kept on the way, and the cache
                scheduler.waitTillFinished();
                data->clearCache();
                timer.restart();
            }
        }
        state.SetIterationTime(timed * 1e-9 / sFrames);
        perFrameMs << timed * 1e-6 / sFrames;
    }
    state.counters["first_ms"] = perFrameMs.value(0);
    double later = 0;
    for (int i = 1; i < perFrameMs.count(); i++)
        later += perFrameMs.at(i) / (perFrameMs.count() - 1);
    state.counters["later_ms"] = later;
}
BENCHMARK_CAPTURE(BM_VideoFrames, sequential, Order::sequential)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_VideoFrames, queued, Order::queued)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_VideoFrames, random, Order::random)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The first iteration of the same cases in a fresh process: opening, the decoder's start
// and first-touch memory included.
void BM_VideoFramesFresh(benchmark::State& state, const char* const caseName)
{
    clipPath();
    for (auto _ : state) {
        const benchutil::FreshRun run = benchutil::runFresh(caseName);
        if (!run.error.isEmpty() || !run.counters.count("first_ms")) {
            state.SkipWithError(("no first pass: " + run.error).toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.counters.at("first_ms") * 1e-3);
    }
}
BENCHMARK_CAPTURE(BM_VideoFramesFresh, sequential,
                  "BM_VideoFrames/sequential/iterations:3/manual_time")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_VideoFramesFresh, random, "BM_VideoFrames/random/iterations:3/manual_time")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
