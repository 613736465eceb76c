/*
 * Times a whole SVG export pumped through the event loop and records how long the GUI thread is
 * held meanwhile. Both benchmarks build their scene with exportScene and go through runExport,
 * which takes the first step by hand, gives the exporter to the scheduler and processes events
 * until finishedAll arrives. LoopGaps measures from a timer on that same loop, so it can tick only
 * while runExport is processing events. The baseline exports once off the clock, parses the result
 * and times the writing of that document alone.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "svgexporter.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

#include <time.h>

// Exporting a 1920 x 1080 scene of 1,000 keyed rectangles and ellipses in 10 groups, frames
// 0 to 100 at 24 fps, through the scheduler as the export dialog runs it; against writing the
// same document, read beforehand, with QDomDocument::toString(1).
namespace {

constexpr int sBoxes = 1000;
constexpr int sGroups = 10;

// Appends one key at the given frame. An eased key gets both handles, 10 frames to either side:
// with keys at 0, 50 and 100 the handles between the first two sit at 10 and 40, so they do not
// cross.
void key(QrealAnimator* const anim, const int frame, const double value, const bool eased)
{
    const auto k = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    anim->anim_appendKey(k);
    if (eased) {
        k->setC0Enabled(true);
        k->setC0Frame(frame - 10);
        k->setC1Enabled(true);
        k->setC1Frame(frame + 10);
    }
}

Canvas* exportScene(Document& document)
{
    Canvas* const scene = document.createNewScene();
    scene->setCanvasSize(1920, 1080);
    scene->setFps(24);
    scene->setFrameRange({0, 100});
    for (int g = 0; g < sGroups; g++) {
        const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        scene->addContained(group);
        // Multiplying before dividing gives unbroken runs, 300 to 399 for group 3, and would still
        // cover every box if the groups did not divide the count evenly.
        for (int i = g * sBoxes / sGroups; i < (g + 1) * sBoxes / sGroups; i++) {
            qsptr<BoundingBox> box;
            // Positions depend on the index alone, so each call builds the same scene. The
            // remainders wrap them: box 49 gets x = 1813 % 1800 = 13 and y = 1127 % 1000 = 127.
            // With the keyed 60 and 30 added they stay below 1860 and 1030, inside the canvas.
            const double x = (i * 37) % 1800;
            const double y = (i * 23) % 1000;
            if (i % 2) {
                const auto rect = SelfRef::sCreate<RectangleBox>();
                rect->setBottomRightPos({40, 24});
                box = rect;
            } else {
                const auto circle = SelfRef::sCreate<Circle>();
                circle->setRadius(14);
                box = circle;
            }
            const auto transform = box->getBoxTransformAnimator();
            const auto pos = transform->getPosAnimator();
            key(pos->getXAnimator(), 0, x, true);
            key(pos->getXAnimator(), 50, x + 60, true);
            key(pos->getXAnimator(), 100, x, true);
            key(pos->getYAnimator(), 0, y, true);
            key(pos->getYAnimator(), 50, y + 30, true);
            key(pos->getYAnimator(), 100, y, true);
            key(transform->getRotAnimator(), 0, 0, false);
            key(transform->getRotAnimator(), 100, 180, false);
            const auto color = box->getFillSettings()->getColorAnimator();
            key(color->getVal1Animator(), 0, 0.2, false);
            key(color->getVal1Animator(), 100, 0.9, false);
            box->getFillSettings()->setPaintType(PaintType::flat);
            // One box in ten is limited to frames 20 to 70. Multiples of ten are even, so these
            // are circles, never rectangles. The duration rectangle is created first because the
            // next calls dereference it.
            if (i % 10 == 0) {
                box->createDurationRectangle();
                box->getDurationRectangle()->setMinAbsFrame(20);
                box->getDurationRectangle()->setMaxAbsFrame(70);
            }
            group->addContained(box);
        }
    }
    return scene;
}

// CPU time of the calling thread: on a loaded machine a long stretch may be time the
// thread waited for a core rather than worked.
double threadCpuMs()
{
    // The clock counts for one thread, so two readings may be subtracted only when the same thread
    // took both. 2 s and 500,000 ns come out as 2000.5 ms.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

// The longest time the event loop went without running a 0 ms timer while it lives: how
// long the GUI thread was held at a stretch.
class LoopGaps
{
public:
    LoopGaps()
    {
        // An interval of 0 fires again as soon as the loop has dealt with its pending events, so
        // the time between two ticks is close to what the work in between took.
        mTimer.setInterval(0);
        // The lambda's bare this is good for as long as the connection lasts: mTimer is a member,
        // and its destruction ends the connection.
        QObject::connect(&mTimer, &QTimer::timeout, [this]() { tick(); });
        mTimer.start();
        reset();
    }
    // Closes the stretch since the last tick or reset and opens the next. The two maxima are kept
    // apart and may stem from different stretches: 30 ms with 2 ms of CPU, then 10 ms with 9 ms,
    // leave 30 and 9.
    void tick()
    {
        mLongest = qMax(mLongest, mSince.nsecsElapsed());
        mSince.restart();
        const double cpu = threadCpuMs();
        mLongestCpu = qMax(mLongestCpu, cpu - mCpuSince);
        mCpuSince = cpu;
    }
    void reset()
    {
        mLongest = 0;
        mLongestCpu = 0;
        mSince.restart();
        mCpuSince = threadCpuMs();
    }
    // Covers stretches that a tick has closed; it is 0 when no tick came since the reset.
    double longestMs() const { return mLongest * 1e-6; }
    // the same in the thread's own CPU time: the work, without the waits for a core
    double longestCpuMs() const { return mLongestCpu; }

private:
    QTimer mTimer;
    QElapsedTimer mSince;
    qint64 mLongest = 0;
    double mCpuSince = 0;
    double mLongestCpu = 0;
};

// The whole export as the export dialog runs it: the first step, then the scheduler.
// afterEvents runs after each pass of the event loop.
// Returns how long the first step, which lets the scene fill the document, held the thread.
double runExport(TaskScheduler& scheduler, Canvas* const scene, const QString& path,
                 const std::function<void(SvgExporter&)>& afterEvents)
{
    // With deleteLater as the deleter, dropping the last reference leaves the destruction to the
    // event loop, so the exporter is not destroyed in the middle of one of its own signals.
    const auto exporter = qsptr<SvgExporter>(
        new SvgExporter(path, scene, {0, 100}, 24, true, false, true), &QObject::deleteLater);
    bool finished = false;
    // Connected before the first step, so that a finish during that step is noticed too and the
    // loop below does not wait for a signal already sent.
    QObject::connect(exporter.get(), &ComplexTask::finishedAll, [&]() { finished = true; });
    QElapsedTimer firstStep;
    firstStep.start();
    exporter->nextStep();
    const double firstStepMs = firstStep.nsecsElapsed() * 1e-6;
    scheduler.addComplexTask(exporter);
    while (!finished) {
        // The 50 ms limit brings control back to afterEvents while the export is still going. It
        // does not cut short a handler that is already running.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        afterEvents(*exporter);
    }
    return firstStepMs;
}

void BM_SvgExport(benchmark::State& state)
{
    // The document is built on the scheduler, so the scheduler is declared first and destroyed
    // last.
    TaskScheduler scheduler;
    Document document(scheduler);
    Canvas* const scene = exportScene(document);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.svg");
    double worstGap = 0;
    double worstSerialiseGap = 0;
    double worstFirstStep = 0;
    double worstCpuGap = 0;
    double worstSerialiseCpuGap = 0;
    for (auto _ : state) {
        bool lastTaskStepped = false;
        // Made before runExport, so its first stretch begins ahead of the first step and includes
        // it.
        LoopGaps gaps;
        LoopGaps serialiseGaps;
        const double firstStep = runExport(scheduler, scene, path, [&](SvgExporter& exporter) {
            // The first pass that finds the exporter writing throws away what serialiseGaps
            // gathered so far; the flag keeps later passes from resetting it again. If writing is
            // never seen between passes, the flag stays false and the readings are left out below.
            if (!lastTaskStepped && exporter.writing()) {
                lastTaskStepped = true;
                serialiseGaps.reset();
            }
        });
        // The counters keep the worst over the iterations, as an average would hide a single long
        // hold.
        worstGap = qMax(worstGap, gaps.longestMs());
        worstCpuGap = qMax(worstCpuGap, gaps.longestCpuMs());
        worstFirstStep = qMax(worstFirstStep, firstStep);
        if (lastTaskStepped) {
            worstSerialiseGap = qMax(worstSerialiseGap, serialiseGaps.longestMs());
            worstSerialiseCpuGap = qMax(worstSerialiseCpuGap, serialiseGaps.longestCpuMs());
        }
    }
    // The rate is thousands of boxes per second; inverted, it is seconds per thousand boxes, the
    // same number as milliseconds per box. An export of 2 s gives 2.
    state.counters["ms_per_box"] = benchmark::Counter(
        sBoxes * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Iterations write to the same path, so this is the size the last one left, in units of
    // 1,000,000 bytes.
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
    state.counters["longest_gui_stretch_ms"] = worstGap;
    state.counters["longest_serialise_stretch_ms"] = worstSerialiseGap;
    state.counters["longest_gui_stretch_cpu_ms"] = worstCpuGap;
    state.counters["longest_serialise_stretch_cpu_ms"] = worstSerialiseCpuGap;
    state.counters["first_step_ms"] = worstFirstStep;
}
// Wall time is compared, since the main thread's CPU time would leave out waits for work done on
// other threads.
BENCHMARK(BM_SvgExport)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SvgExportDomBaseline(benchmark::State& state)
{
    TaskScheduler scheduler;
    Document document(scheduler);
    Canvas* const scene = exportScene(document);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.svg");
    runExport(scheduler, scene, path, [](SvgExporter&) {});
    QFile read(path);
    read.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(&read);
    read.close();
    const QString target = dir.filePath("baseline.svg");
    // WriteOnly truncates, so an iteration writes the file from its start. The file closes at the
    // end of the loop body, which puts the final flush on the clock as well.
    for (auto _ : state) {
        QFile file(target);
        file.open(QIODevice::WriteOnly);
        file.write(doc.toString(1).toUtf8());
    }
    state.counters["ms_per_box"] = benchmark::Counter(
        sBoxes * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SvgExportDomBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
