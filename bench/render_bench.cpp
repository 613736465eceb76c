/*
 * Times the rendering and encoding of one scene to a PNG sequence or an H.264 file, and sets that
 * against the ffmpeg tool encoding the same frames from raw pixels. The first benchmark drives the
 * render queue inside this process and publishes wall time, CPU time and the encoder's own split
 * as counters. The second starts the first by name in a fresh process, reads those counters back
 * and alternates such runs with ffmpeg runs. Both take the output kind as their argument, so its
 * number ties the registrations, the settings and the child's name together.
 */
#include "ellipsescene.h"
#include "freshrun.h"
#include "threadcputime.h"

#include "Private/Tasks/taskscheduler.h"
#include "Private/allowedcpus.h"
#include "Render/renderhandler.h"
#include "Render/renderinstancesettings.h"
#include "Render/videoencoder.h"
#include "canvas.h"
#include "document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace ellipsescene;

// The values are the benchmark arguments and so part of the registered names: h264 runs as
// BM_RenderToFile/1/real_time.
enum Output
{
    pngSequence = 0,
    h264 = 1
};

OutputSettings outputFor(const int kind)
{
    OutputSettings s;
    s.videoEnabled = true;
    if (kind == pngSequence) {
        s.outputFormat = av_guess_format("image2", nullptr, nullptr);
        s.videoCodec = avcodec_find_encoder_by_name("png");
        s.videoPixelFormat = AV_PIX_FMT_RGBA;
    } else {
        s.outputFormat = av_guess_format("mp4", nullptr, nullptr);
        s.videoCodec = avcodec_find_encoder_by_name("libx264");
        s.videoPixelFormat = AV_PIX_FMT_YUV420P;
        // Equals the 9M that baselineSeconds passes to ffmpeg; change both together, or the two
        // sides encode at different rates.
        s.videoBitrate = 9000000;
    }
    return s;
}

QString destinationFor(const QString& dir, const int kind)
{
    return dir + (kind == pngSequence ? "/frame%05d.png" : "/out.mp4");
}

// a pass's time and where it went, in seconds; cpu is every thread's together, so that on n
// cores the total is at least cpu / n
struct PassTimes
{
    double total = 0;
    double cpu = 0;
    double rendered = 0;
    double convert = 0;
    double encode = 0;
    double write = 0;

    // Adds a weighted share of another pass, so equal weights summing to 1 leave the mean: passes
    // of 2 s and 4 s at weight 0.5 give 3 s.
    void add(const PassTimes& other, const double weight)
    {
        total += other.total * weight;
        cpu += other.cpu * weight;
        rendered += other.rendered * weight;
        convert += other.convert * weight;
        encode += other.encode * weight;
        write += other.write * weight;
    }
};

// The scene's 49 frames rendered and written by the render queue's own road, on one CPU
// thread per core, until the encoder reports the file finished. The first pass of the
// process apart from the later ones; the split is the later passes' (the first's alone).
void BM_RenderToFile(benchmark::State& state)
{
    const int kind = int(state.range(0));
    TaskScheduler scheduler(AllowedCpus::sCount());
    Document document(scheduler);
    const auto encoder = StdSelfRef::sCreate<VideoEncoder>();
    RenderHandler handler(document, *encoder);
    Canvas* const scene = document.createNewScene();
    setupScene(*scene);
    QTemporaryDir dir;
    std::vector<PassTimes> passes;
    for (auto _ : state) {
        // Emptying the directory, invalidating the scene and building the job stay off the clock.
        state.PauseTiming();
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(file));
        // every pass renders its frames
        scene->prp_afterWholeInfluenceRangeChanged();
        RenderInstanceSettings job(scene);
        job.setOutputSettings(outputFor(kind));
        job.setOutputDestination(destinationFor(dir.path(), kind));
        state.ResumeTiming();
        // A timer of its own gives each pass a separate time, which the first and later passes
        // need; the benchmark state only yields figures over all its iterations.
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuMicroseconds();
        QEventLoop loop;
        VideoEncoderEmitter* const e = encoder->getEmitter();
        for (const auto signal :
             {&VideoEncoderEmitter::encodingFinished, &VideoEncoderEmitter::encodingFailed,
              &VideoEncoderEmitter::encodingStartFailed})
            QObject::connect(e, signal, &loop, &QEventLoop::quit);
        handler.renderFromSettings(&job);
        // A start that fails inside the call above may signal before the loop runs, and a quit
        // sent then is lost. Entering the loop only while encoding is under way avoids waiting for
        // a signal that has already passed.
        if (VideoEncoder::sEncoding())
            loop.exec();
        // All three signals merely end the loop, so the job's state is what tells success from
        // failure.
        if (job.getCurrentState() != RenderState::finished)
            return state.SkipWithError(job.getRenderError().toStdString().c_str());
        const EncodingTimes times = encoder->times();
        passes.push_back({timer.nsecsElapsed() / 1e9, (processCpuMicroseconds() - cpuStart) / 1e6,
                          times.renderedNs / 1e9, times.convertNs / 1e9, times.encodeNs / 1e9,
                          times.writeNs / 1e9});
    }
    state.counters["frames"] = kFrames;
    if (passes.empty())
        return;
    PassTimes later;
    // The early return above guarantees at least one pass, so this unsigned subtraction cannot
    // wrap.
    const size_t laterCount = passes.size() - 1;
    for (size_t i = 1; i < passes.size(); i++)
        later.add(passes.at(i), 1.0 / laterCount);
    // With five passes the split is the mean of the last four, each weighted 0.25. With one pass
    // the loop adds nothing, so later_pass_s is 0 and the split comes from that pass.
    const PassTimes& split = laterCount > 0 ? later : passes.front();
    state.counters["first_pass_s"] = passes.front().total;
    state.counters["later_pass_s"] = later.total;
    state.counters["cpu_s"] = split.cpu;
    state.counters["rendered_s"] = split.rendered;
    state.counters["convert_cpu_s"] = split.convert;
    state.counters["encode_s"] = split.encode;
    state.counters["write_s"] = split.write;
}
// UseRealTime makes wall time the measure, since much of the work runs off the calling thread. It
// also appends /real_time to the name, which BM_RenderVersusTool spells out.
BENCHMARK(BM_RenderToFile)
    ->Arg(pngSequence)
    ->Arg(h264)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Takes a copy, so the caller's order is kept. An even count gives the upper middle value: 1, 2,
// 3, 4 gives 3; an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// The scene's frames as raw BGRA, rendered once, for the baseline to encode.
QString writeRawFrames(const QString& dir)
{
    TaskScheduler scheduler(AllowedCpus::sCount());
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    setupScene(*scene);
    const QString path = dir + "/scene.raw";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int frame = 0; frame <= kLastFrame; frame++) {
        const QImage image = renderFrame(document, *scene, scheduler, frame);
        // Writes exactly four bytes per pixel and row by row, so any padding at the end of a scan
        // line stays out of the headerless file.
        for (int y = 0; y < image.height(); y++)
            file.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    }
    return path;
}

// CPU time of the children waited for so far, in seconds
double childrenCpuSeconds()
{
    // The kernel's figure is a running total over ended, waited-for children, so callers subtract
    // two readings. User and system time are summed.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The same frames through the ffmpeg command-line tool, from the raw file to the same
// output: the encoding and writing alone, without any rendering. Adds the tool's CPU time.
double baselineSeconds(const QString& raw, const QString& dir, const int kind, double& cpu)
{
    // The name filters spare scene.raw, which lies in the same directory and is read again in
    // every round.
    for (const QString& file : QDir(dir).entryList({"frame*", "out.mp4"}, QDir::Files))
        QFile::remove(dir + "/" + file);
    // Raw video has no header, so pixel format, size and rate must stand before -i, where ffmpeg
    // applies them to the input.
    QStringList args = {
        "-nostdin", "-v",       "error", "-y", "-f",
        "rawvideo", "-pix_fmt", "bgra",  "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
        "-r",       "24",       "-i",    raw};
    if (kind == pngSequence)
        args << "-pix_fmt"
             << "rgba" << dir + "/frame%05d.png";
    else
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "medium"
             << "-b:v"
             << "9M"
             << "-g"
             << "12"
             << "-pix_fmt"
             << "yuv420p" << dir + "/out.mp4";
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = childrenCpuSeconds();
    // Blocks until the tool has ended and been waited for, so its CPU time is in the second
    // reading. The wall time includes starting the process.
    QProcess::execute("ffmpeg", args);
    cpu += childrenCpuSeconds() - cpuStart;
    return timer.nsecsElapsed() / 1e9;
}

// Fresh kelo-bench children against the tool, alternating, five each: the medians.
void BM_RenderVersusTool(benchmark::State& state)
{
    const int kind = int(state.range(0));
    QTemporaryDir dir;
    const QString raw = writeRawFrames(dir.path());
    std::vector<double> kelo;
    std::vector<double> tool;
    std::map<std::string, std::vector<double>> split;
    for (auto _ : state) {
        // Alternating lets a slow drift in the machine's load fall on both sides.
        for (int i = 0; i < 5; i++) {
            const auto run = benchutil::runFresh(QString("BM_RenderToFile/%1/real_time").arg(kind));
            if (!run.error.isEmpty())
                return state.SkipWithError(run.error.toStdString().c_str());
            kelo.push_back(run.realTimeNs / 1e9);
            // A counter the child did not report goes in as 0, which keeps one entry per run in
            // every list.
            for (const char* const name :
                 {"cpu_s", "rendered_s", "convert_cpu_s", "encode_s", "write_s"})
                split[name].push_back(run.counters.count(name) ? run.counters.at(name) : 0);
            double toolCpu = 0;
            tool.push_back(baselineSeconds(raw, dir.path(), kind, toolCpu));
            split["tool_cpu_s"].push_back(toolCpu);
        }
    }
    for (const auto& part : split)
        state.counters[part.first] = median(part.second);
    state.counters["kelo_s"] = median(kelo);
    state.counters["tool_s"] = median(tool);
    // Above 1 means the tool took longer: 6 s against 4 s gives 1.5.
    state.counters["tool_over_kelo"] = median(tool) / median(kelo);
}
// One iteration is enough, as it already holds all the runs the medians are taken from.
BENCHMARK(BM_RenderVersusTool)
    ->Arg(pngSequence)
    ->Arg(h264)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
