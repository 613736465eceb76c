#include "ellipsescene.h"
#include "freshrun.h"
#include "glwidgetwait.h"
#include "sharedgpu.h"

#include "CacheHandlers/sceneframecontainer.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/CanvasWindow/glimagepresenter.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "glhelpers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ellipsescene;

using benchutil::noWindows;
using benchutil::waitForSwap;

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

double showFrameless(QOpenGLWidget& widget)
{
    return benchutil::showFrameless(widget, kWidth, kHeight);
}

// A canvas window that times its paints and notes which scene frame each one drew.
class TimedCanvasWindow : public CanvasWindow
{
public:
    using CanvasWindow::CanvasWindow;

    qint64 renderNs = 0;
    qint64 paintNs = 0;
    int paints = 0;
    // the frame whose finished render the last paint drew, -1 for any other paint
    int paintedFrame = -1;

    void resetTimes()
    {
        renderNs = 0;
        paintNs = 0;
        paints = 0;
    }

protected:
    void paintGL() override
    {
        QElapsedTimer timer;
        timer.start();
        CanvasWindow::paintGL();
        paintNs += timer.nsecsElapsed();
        paints++;
    }
    void renderSk(kCanvas* canvas) override
    {
        QElapsedTimer timer;
        timer.start();
        CanvasWindow::renderSk(canvas);
        renderNs += timer.nsecsElapsed();
        const Canvas* const scene = getCurrentCanvas();
        const auto frame = scene ? scene->getSceneFrame() : nullptr;
        const bool current = frame && !scene->isSceneFrameOutdated() &&
                             frame->getRange().inRange(scene->getCurrentFrame());
        paintedFrame = current ? scene->getCurrentFrame() : -1;
    }
};

// One pass over the 49 frames: each set, its render queued, and its frame shown.
bool playFrames(Document& document, Canvas& scene, TimedCanvasWindow& window)
{
    for (int frame = 0; frame <= kLastFrame; frame++) {
        // an edit at frame 0 drops the frames the last pass kept, as in BM_EllipseScene
        if (frame == 0)
            scene.prp_afterWholeInfluenceRangeChanged();
        scene.anim_setAbsFrame(frame);
        document.actionFinished();
        if (!waitForSwap(window, [&]() { return window.paintedFrame == frame; }))
            return false;
    }
    return true;
}

// The ellipse scene playing in a 1920 x 1080 canvas window at scale 1: each frame rendered
// on the scheduler's threads, drawn into the window's image, uploaded and shown.
void BM_CanvasWindowPlayback(benchmark::State& state)
{
    if (const QString why = noWindows(); !why.isEmpty())
        return state.SkipWithError(why.toUtf8().constData());
    TaskScheduler scheduler(8);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    setupScene(*scene);
    document.setCanvasMode(CanvasMode::boxTransform);
    TimedCanvasWindow window(document);
    window.setCurrentCanvas(scene);

    const double showToFirstFrame = showFrameless(window);
    if (showToFirstFrame < 0)
        return state.SkipWithError("the window showed no frame");
    window.resetTransformation();

    // the first pass, apart: lazy set-up and cold caches would blur the later passes
    QElapsedTimer timer;
    timer.start();
    if (!playFrames(document, *scene, window))
        return state.SkipWithError("a frame was not shown in time");
    const double firstPass = msSince(timer) / kFrames;

    window.resetTimes();
    bool shown = true;
    runFrames(state, [&](const int frame) {
        if (frame == 0 && shown)
            shown = playFrames(document, *scene, window);
    });
    if (!shown)
        return state.SkipWithError("a frame was not shown in time");
    const double paints = qMax(1, window.paints);
    state.counters["show_to_first_frame_ms"] = showToFirstFrame;
    state.counters["first_pass_ms_per_frame"] = firstPass;
    state.counters["paints_per_frame"] = paints / (double(kFrames) * state.iterations());
    state.counters["renderSk_ms_per_paint"] = window.renderNs / 1e6 / paints;
    state.counters["upload_draw_ms_per_paint"] = (window.paintNs - window.renderNs) / 1e6 / paints;
}
BENCHMARK(BM_CanvasWindowPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare OpenGL widget that uploads a ready image and draws it as the canvas window does.
class PresentWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core
{
public:
    explicit PresentWidget(const QImage& image) : mImage(image) {}
    ~PresentWidget() override
    {
        makeCurrent();
        if (mPresenter.isInitialized())
            mPresenter.release(this);
        doneCurrent();
    }
    bool failed() const { return mFailed; }

protected:
    void initializeGL() override
    {
        try {
            if (!initializeOpenGLFunctions())
                RuntimeThrow("No OpenGL 3.3 functions");
            mPresenter.initialize(this);
            mPresenter.allocate(this, mImage.size());
        } catch (const std::exception&) {
            mFailed = true;
        }
    }
    void paintGL() override
    {
        if (!mFailed)
            mPresenter.present(this, mImage);
    }

private:
    QImage mImage;
    GLImagePresenter mPresenter;
    bool mFailed = false;
};

// The floor of showing any frame here: a 1920 x 1080 widget presenting a ready image.
void BM_CanvasPresentBaseline(benchmark::State& state)
{
    if (const QString why = noWindows(); !why.isEmpty())
        return state.SkipWithError(why.toUtf8().constData());
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    PresentWidget widget(image);
    const double showToFirstFrame = showFrameless(widget);
    if (showToFirstFrame < 0)
        return state.SkipWithError("the widget showed no frame");
    if (widget.failed())
        return state.SkipWithError("the widget could not set up its drawing");
    const auto present = [&]() {
        widget.update();
        return waitForSwap(widget, []() { return true; });
    };
    QElapsedTimer timer;
    timer.start();
    bool shown = true;
    for (int frame = 0; frame <= kLastFrame; frame++)
        shown = shown && present();
    const double firstPass = msSince(timer) / kFrames;
    runFrames(state, [&](int) { shown = shown && present(); });
    if (!shown)
        return state.SkipWithError("a frame was not shown in time");
    state.counters["show_to_first_frame_ms"] = showToFirstFrame;
    state.counters["first_pass_ms_per_frame"] = firstPass;
}
BENCHMARK(BM_CanvasPresentBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two cases above, each in a fresh kelo-bench: the show and first pass of a process
// that has drawn nothing yet.
void BM_CanvasWindowFreshProcess(benchmark::State& state)
{
    if (const QString why = noWindows(); !why.isEmpty())
        return state.SkipWithError(why.toUtf8().constData());
    for (auto _ : state) {
        for (const char* name : {"BM_CanvasWindowPlayback", "BM_CanvasPresentBaseline"}) {
            const benchutil::FreshRun run = benchutil::runFresh(QString(name) + "/real_time");
            if (!run.error.isEmpty())
                return state.SkipWithError(run.error.toUtf8().constData());
            const std::string prefix =
                name == std::string("BM_CanvasWindowPlayback") ? "window_" : "present_";
            for (const char* counter :
                 {"show_to_first_frame_ms", "first_pass_ms_per_frame", "ms_per_frame"}) {
                const auto it = run.counters.find(counter);
                if (it != run.counters.end())
                    state.counters[prefix + counter] = it->second;
            }
        }
    }
}
BENCHMARK(BM_CanvasWindowFreshProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
