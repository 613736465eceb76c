#include "benchsettings.h"
#include "klproject.h"

#include "support/startupdriverrun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// kelo's start with the shared project, from the spawn to the canvas's first frame of its
// scene, against a bare main window of the same shape whose OpenGL centre shows its first
// frame. Each start is a child process; cold ones get a new home and cache folder each
// (settings, icons and the driver's shader cache made anew), warm ones share a folder an
// earlier start of each program filled.
namespace {

constexpr char kDriver[] = "kelo-startup-driver";
constexpr char kBareWindow[] = "kelo-bare-window";
// alternations per case; medians of at least five
constexpr int kStarts = 5;

using Splits = std::map<std::string, double>;

// why the start cases cannot run here, empty when they can
QString noStarts()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return "start-up benchmarks need an X display (run under xvfb-run)";
    for (const char* program : {kDriver, kBareWindow}) {
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/" + program))
            return QString("needs %1 beside kelo-bench (build the tests too)").arg(program);
    }
    return {};
}

// The start's milestones as milliseconds from the spawn, "total_ms" among them; an
// "error" text when the run did not reach the first frame.
struct Start
{
    Splits splits;
    QString error;
};

Start failedStart(const QString& program, const kelotest::DriverRun& run)
{
    return {{},
            QString("%1 exited with %2 before its first frame:\n%3\n%4")
                .arg(program)
                .arg(run.crashed ? "a crash" : QString::number(run.exitCode))
                .arg(run.lines.join('\n'), run.standardError.right(2000))};
}

// The split: loading the program to main, the process-wide objects and the main window,
// the project's read, and the window's show to the canvas's first frame.
Start startKelo(const QString& home)
{
    const kelotest::DriverRun run =
        kelotest::runStartupDriver(home, "", {benchutil::savedKlProject().path()});
    const double main = run.stampMs("main");
    const double built = run.stampMs("step Load file...");
    const double read = run.stampMs("step Done");
    const double frame = run.stampMs("first frame");
    if (run.exitCode != 0 || std::min({main, built, read, frame}) < 0)
        return failedStart(kDriver, run);
    if (run.driverLines("frame of ").value(0) == "no scene")
        return {{}, "the first frame showed no scene"};
    return {{{"total_ms", frame},
             {"main_ms", main},
             {"window_built_ms", built - main},
             {"project_read_ms", read - built},
             {"frame_ms", frame - read}},
            {}};
}

Start startBareWindow(const QString& home)
{
    const kelotest::DriverRun run = kelotest::runWatchedStart(kBareWindow, home, {}, {});
    const double main = run.stampMs("main");
    const double built = run.stampMs("window built");
    const double frame = run.stampMs("first frame");
    if (run.exitCode != 0 || std::min({main, built, frame}) < 0)
        return failedStart(kBareWindow, run);
    return {{{"total_ms", frame},
             {"main_ms", main},
             {"window_built_ms", built - main},
             {"frame_ms", frame - built}},
            {}};
}

using StartFunction = Start (*)(const QString& home);

// A home per start when cold; one, filled by a start of each program, when warm.
class StartFolders
{
public:
    explicit StartFolders(const bool cold) : mCold(cold)
    {
        if (!cold)
            mWarm = std::make_unique<QTemporaryDir>();
    }
    // a warm folder's first starts, untimed; the error of the first that failed
    QString warmUp(const std::vector<StartFunction>& starts) const
    {
        for (const StartFunction start : starts) {
            if (mCold)
                break;
            if (const Start run = start(mWarm->path()); !run.error.isEmpty())
                return run.error;
        }
        return {};
    }
    Start run(const StartFunction start) const
    {
        if (!mCold)
            return start(mWarm->path());
        const QTemporaryDir fresh;
        return start(fresh.path());
    }

private:
    bool mCold;
    std::unique_ptr<QTemporaryDir> mWarm;
};

// The median of each split over the starts, under the prefix.
void reportMedians(benchmark::State& state, const std::vector<Splits>& starts,
                   const std::string& prefix)
{
    if (starts.empty())
        return;
    for (const auto& [name, _] : starts.front()) {
        std::vector<double> values;
        for (const Splits& start : starts)
            values.push_back(start.at(name));
        state.counters[prefix + name] = benchutil::median(values);
    }
}

void BM_StartupBareWindow(benchmark::State& state, const bool cold)
{
    if (const QString why = noStarts(); !why.isEmpty())
        return state.SkipWithError(qPrintable(why));
    const StartFolders folders(cold);
    if (const QString error = folders.warmUp({startBareWindow}); !error.isEmpty())
        return state.SkipWithError(qPrintable(error));
    std::vector<Splits> starts;
    for (auto _ : state) {
        const Start start = folders.run(startBareWindow);
        if (!start.error.isEmpty())
            return state.SkipWithError(qPrintable(start.error));
        state.SetIterationTime(start.splits.at("total_ms") / 1e3);
        starts.push_back(start.splits);
    }
    reportMedians(state, starts, "");
}
BENCHMARK_CAPTURE(BM_StartupBareWindow, cold, true)
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupBareWindow, warm, false)
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Each iteration a start of kelo, then one of the bare window, in the same kind of folder;
// the time is kelo's, the counters the medians of both and their ratio.
void BM_StartupToWindow(benchmark::State& state, const bool cold)
{
    if (const QString why = noStarts(); !why.isEmpty())
        return state.SkipWithError(qPrintable(why));
    benchutil::savedKlProject();
    const StartFolders folders(cold);
    if (const QString error = folders.warmUp({startKelo, startBareWindow}); !error.isEmpty())
        return state.SkipWithError(qPrintable(error));
    std::vector<Splits> kelo, bare;
    for (auto _ : state) {
        const Start start = folders.run(startKelo);
        const Start baseline = folders.run(startBareWindow);
        for (const QString& error : {start.error, baseline.error}) {
            if (!error.isEmpty())
                return state.SkipWithError(qPrintable(error));
        }
        state.SetIterationTime(start.splits.at("total_ms") / 1e3);
        kelo.push_back(start.splits);
        bare.push_back(baseline.splits);
    }
    reportMedians(state, kelo, "");
    reportMedians(state, bare, "bare_");
    state.counters["per_bare"] = state.counters["total_ms"] / state.counters["bare_total_ms"];
}
BENCHMARK_CAPTURE(BM_StartupToWindow, cold, true)
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToWindow, warm, false)
    ->Iterations(kStarts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
