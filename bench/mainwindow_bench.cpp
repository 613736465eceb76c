#include "benchsettings.h"
#include "klproject.h"
#include "sharedgpu.h"

#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/MainWindow/mainwindow.h"
#include "Private/Tasks/taskscheduler.h"
#include "actions.h"
#include "document.h"
#include "exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

// Opening the shared project in kelo's main window, from its welcome page or over the
// same project, against reading it into a bare document (BM_LoadKl in the same run).
namespace {

constexpr int kFrameTimeoutMs = 10000;

// The process-wide objects kelo builds for a run and its main window, shown, with the
// message boxes caught: a failed open skips the case instead of waiting for a click.
class WindowRun
{
public:
    WindowRun() : mDocument(mScheduler), mActions(mDocument), mWindow(mDocument, mActions)
    {
        mPreviousBoxes = gSetMessageBoxHook(
            [this](bool, const QString&, const QString& text, const QString& details) {
                mError += details.isEmpty() ? text : details;
            });
        mScheduler.initializeGpu();
        mExposed = QTest::qWaitForWindowExposed(&mWindow);
    }
    ~WindowRun() { gSetMessageBoxHook(mPreviousBoxes); }

    bool exposed() const { return mExposed; }
    MainWindow& window() { return mWindow; }
    const QString& error() const { return mError; }

    // the milliseconds openFile takes, and to the first frame of its scene after the
    // open began in toFrameMs (negative when none came)
    double open(const QString& path, double& toFrameMs)
    {
        QElapsedTimer timer;
        timer.start();
        mWindow.openFile(path);
        const double openMs = timer.nsecsElapsed() / 1e6;
        toFrameMs = waitForSceneFrame() ? timer.nsecsElapsed() / 1e6 : -1;
        return openMs;
    }

private:
    // Runs the event loop until a canvas of the active scene swaps a frame. From the
    // welcome page the canvases are shown again only once the open's action ended.
    bool waitForSceneFrame()
    {
        const Canvas* const scene = mDocument.getActiveScene();
        QEventLoop loop;
        bool swapped = false;
        for (CanvasWindow* const canvas : mWindow.findChildren<CanvasWindow*>()) {
            QObject::connect(canvas, &QOpenGLWidget::frameSwapped, &loop, [&, canvas] {
                if (!scene || canvas->getCurrentCanvas() != scene)
                    return;
                swapped = true;
                loop.quit();
            });
        }
        QTimer::singleShot(kFrameTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return swapped;
    }

    const benchutil::BenchSettings mSettings;
    TaskScheduler mScheduler;
    Document mDocument;
    Actions mActions;
    MainWindow mWindow;
    MessageBoxHook mPreviousBoxes;
    QString mError;
    bool mExposed = false;
};

// replacing: over the same project, open already; otherwise from the welcome page
void BM_OpenProject(benchmark::State& state, const bool replacing)
{
    if (const QString why = benchutil::ensureSharedGpu(); !why.isEmpty())
        return state.SkipWithError(qPrintable(why));
    // its documents come and go before the window's exists
    const QString path = benchutil::savedKlProject().path();
    WindowRun run;
    if (!run.exposed())
        return state.SkipWithError("the main window was not shown");
    // Opens first, as BM_LoadKl's earlier passes, until the process holds the memory of
    // the projects open at once (two while one replaces the other): the first open in a
    // process is the start's (BM_StartupToWindow), which pays for making that memory.
    double toFrameMs = 0;
    const double firstOpenMs = run.open(path, toFrameMs);
    if (replacing)
        run.open(path, toFrameMs);
    double frameTotalMs = 0;
    for (auto _ : state) {
        if (!replacing) {
            run.window().clearAll();
            // the closed project's deferred deletions belong to the close
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(run.open(path, toFrameMs) / 1e3);
        if (!run.error().isEmpty())
            return state.SkipWithError(qPrintable(run.error()));
        if (toFrameMs < 0)
            return state.SkipWithError("the canvas showed no frame of the opened scene");
        frameTotalMs += toFrameMs;
    }
    state.counters["to_frame_ms"] = frameTotalMs / state.iterations();
    state.counters["first_open_ms"] = firstOpenMs;
}
BENCHMARK_CAPTURE(BM_OpenProject, new, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenProject, replace, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
