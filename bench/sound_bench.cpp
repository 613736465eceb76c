#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "FileCacheHandlers/fileshandler.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/kindependentsound.h"
#include "Sound/soundcomposition.h"
#include "Sound/sounddatahandler.h"
#include "Sound/soundhandler.h"
#include "canvas.h"
#include "document.h"
#include "freshrun.h"
#include "support/soundfiles.h"
#include "threadcputime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int sSeconds = 60;
constexpr int sFps = 24;
constexpr int sSounds = 20;

// Ten MP3 at 44.1 kHz stereo, five Vorbis at 48 kHz stereo and five WAV at 22.05 kHz mono,
// each a minute of seeded pink noise, made once per run. A fresh-process child finds the
// parent's folder through the environment instead of encoding them again.
QStringList soundFiles()
{
    static const char* const sVariable = "KELO_BENCH_SOUND_FILES";
    static QTemporaryDir sFolder;
    static QStringList sPaths;
    if (!sPaths.isEmpty())
        return sPaths;
    QString folder = qEnvironmentVariable(sVariable);
    const bool inherited = !folder.isEmpty() && QFileInfo::exists(folder);
    if (!inherited)
        folder = sFolder.path();
    for (int i = 0; i < sSounds; i++) {
        const char* const suffix = i < 10 ? "mp3" : i < 15 ? "ogg" : "wav";
        const QString path = QString("%1/sound%2.%3").arg(folder).arg(i).arg(suffix);
        if (!inherited) {
            const int rate = i < 10 ? 44100 : i < 15 ? 48000 : 22050;
            const QStringList codec =
                i >= 10 && i < 15 ? QStringList{"-c:a", "libvorbis"} : QStringList{};
            kelotest::makeSound(path, kelotest::SoundSignal::pinkNoise, rate, i < 15 ? 2 : 1,
                                sSeconds, codec);
        }
        sPaths << path;
    }
    qputenv(sVariable, folder.toUtf8());
    return sPaths;
}

// frames of the volume keys: 50 % at the start, 150 % at the end of the minute
void keyVolume(QrealAnimator* const volume)
{
    volume->anim_appendKey(StdSelfRef::sCreate<QrealKey>(50, 0, volume));
    volume->anim_appendKey(StdSelfRef::sCreate<QrealKey>(150, sSeconds * sFps, volume));
}

// Runs the event loop until every second of the minute is mixed; the loop sleeps between
// results.
void waitMixed(SoundComposition& composition)
{
    QEventLoop loop;
    for (int s = 0; s < sSeconds; s++) {
        while (!composition.mixedSecond(s))
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

enum class Caches
{
    cold,
    warm
};

// A scene of twenty sounds shifted by 0 to 9.5 s, their volumes keyed over the minute, on a
// scheduler of eight threads. An iteration schedules seconds 0 to 59 and waits until all are
// mixed; cold empties the decoded seconds first, warm keeps them and drops only the mixed
// ones, as a volume edit does. The time is per second of audio.
void BM_SoundMix20(benchmark::State& state, const Caches caches)
{
    const QStringList files = soundFiles();
    // the registry of external files, which the main window owns in kelo
    FilesHandler registry;
    TaskScheduler scheduler(8);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    scene->setFps(sFps);
    QList<qsptr<kIndependentSound>> sounds;
    for (int i = 0; i < sSounds; i++) {
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePath(files.at(i));
        scene->addContained(sound);
        sound->shiftAll(i * sFps / 2);
        keyVolume(sound->getVolumeAnimator());
        sounds << sound;
    }
    SoundComposition& composition = *scene->getSoundComposition();
    QList<double> msPerSecond;
    double guiMs = 0;
    bool first = true;
    for (auto _ : state) {
        composition.frameRangeChanged(iValueRange::EMINMAX);
        if (caches == Caches::cold || first) {
            for (const auto& sound : sounds)
                sound->getSoundHandler()->dataHandler()->clearCache();
        }
        if (caches == Caches::warm && first) {
            // off the clock: the decoded seconds a warm pass keeps
            composition.scheduleFrameRange({-1, sSeconds * sFps - 2});
            waitMixed(composition);
            composition.frameRangeChanged(iValueRange::EMINMAX);
        }
        first = false;
        QElapsedTimer timer;
        timer.start();
        const double gui = threadCpuMicroseconds();
        composition.scheduleFrameRange({-1, sSeconds * sFps - 2});
        waitMixed(composition);
        const double ms = timer.nsecsElapsed() * 1e-6;
        guiMs += (threadCpuMicroseconds() - gui) * 1e-3;
        msPerSecond << ms / sSeconds;
        state.SetIterationTime(ms * 1e-3 / sSeconds);
    }
    state.counters["first_ms_per_s"] = msPerSecond.value(0);
    double later = 0;
    for (int i = 1; i < msPerSecond.count(); i++)
        later += msPerSecond.at(i) / (msPerSecond.count() - 1);
    state.counters["later_ms_per_s"] = later;
    state.counters["gui_ms_per_s"] = guiMs / msPerSecond.count() / sSeconds;
    scheduler.waitTillFinished();
}
BENCHMARK_CAPTURE(BM_SoundMix20, cold, Caches::cold)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SoundMix20, warm, Caches::warm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The cold case's first iteration in a fresh process.
void BM_SoundMix20Fresh(benchmark::State& state)
{
    soundFiles();
    for (auto _ : state) {
        const benchutil::FreshRun run =
            benchutil::runFresh("BM_SoundMix20/cold/iterations:3/manual_time");
        if (!run.error.isEmpty() || !run.counters.count("first_ms_per_s")) {
            state.SkipWithError(("no first pass: " + run.error).toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.counters.at("first_ms_per_s") * 1e-3);
    }
}
BENCHMARK(BM_SoundMix20Fresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same decoded minute of each file, added with its shift and volume ramp in one plain
// loop; the time is per second of audio.
void BM_SoundMixBaseline(benchmark::State& state)
{
    QList<QVector<float>> decoded;
    for (const QString& path : soundFiles())
        decoded << kelotest::referenceDecode(path);
    constexpr int rate = 44100;
    QVector<float> out(sSeconds * rate * 2);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        out.fill(0);
        for (int i = 0; i < decoded.count(); i++) {
            const QVector<float>& src = decoded.at(i);
            const qint64 shift = qint64(i) * rate / 2;
            const qint64 frames = qMin<qint64>(src.size() / 2, sSeconds * rate - shift);
            float* const dst = out.data() + shift * 2;
            for (qint64 f = 0; f < frames; f++) {
                const float v = float((50 + 100. * (f + shift) / (sSeconds * rate)) * 0.01);
                dst[f * 2] += src[int(f * 2)] * v;
                dst[f * 2 + 1] += src[int(f * 2 + 1)] * v;
            }
        }
        benchmark::DoNotOptimize(out.data());
        state.SetIterationTime(timer.nsecsElapsed() * 1e-9 / sSeconds);
    }
}
BENCHMARK(BM_SoundMixBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The ffmpeg tool decoding the twenty files to the global format, one after another; the
// rtime it reports, summed, per second of audio.
void BM_SoundDecodeCli(benchmark::State& state)
{
    const QStringList files = soundFiles();
    const QString tool = QStandardPaths::findExecutable("ffmpeg");
    for (auto _ : state) {
        double total = 0;
        for (const QString& path : files) {
            QProcess process;
            process.start(tool, {"-nostdin", "-benchmark", "-i", path, "-ar", "44100", "-ac", "2",
                                 "-f", "f32le", "-y", "/dev/null"});
            process.waitForFinished(-1);
            const auto match = QRegularExpression("rtime=([0-9.]+)s")
                                   .match(QString::fromUtf8(process.readAllStandardError()));
            if (!match.hasMatch()) {
                state.SkipWithError("ffmpeg gave no rtime");
                return;
            }
            total += match.captured(1).toDouble();
        }
        state.SetIterationTime(total / sSeconds);
    }
}
BENCHMARK(BM_SoundDecodeCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
