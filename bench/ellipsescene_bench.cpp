#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/circle.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <QElapsedTimer>
#include <QPainter>

#include "threadcputime.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLastFrame = 48;
constexpr int kFrames = kLastFrame + 1;
constexpr int kEllipses = 200;
const QColor kBackground(128, 128, 128);

struct Ellipse
{
    QPointF from;
    QPointF to;
    qreal radius;
    QColor color;

    QPointF centerAt(const int frame) const
    {
        const qreal t = qreal(frame) / kLastFrame;
        return from + (to - from) * t;
    }
};

// The same scene every run: every value uniform, from one seed.
const std::vector<Ellipse>& ellipses()
{
    static const std::vector<Ellipse> result = []() {
        std::mt19937 random(20121214);
        std::uniform_real_distribution<qreal> x(60, 1860);
        std::uniform_real_distribution<qreal> y(60, 1020);
        std::uniform_real_distribution<qreal> radius(12, 90);
        std::uniform_int_distribution<int> channel(0, 255);
        std::vector<Ellipse> list;
        for (int i = 0; i < kEllipses; i++) {
            Ellipse e;
            e.from = QPointF(x(random), y(random));
            e.to = QPointF(x(random), y(random));
            e.radius = radius(random);
            e.color = QColor(channel(random), channel(random), channel(random));
            list.push_back(e);
        }
        return list;
    }();
    return result;
}

// A key whose handles lie on it: the value moves linearly to the next key.
void linearKey(QrealAnimator* anim, const int frame, const qreal value)
{
    const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    key->setC0Enabled(false);
    key->setC1Enabled(false);
    anim->anim_appendKey(key);
}

void addEllipse(Canvas& scene, const Ellipse& e)
{
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setRadius(e.radius);
    const auto center = circle->getCenterAnimator();
    linearKey(center->getXAnimator(), 0, e.from.x());
    linearKey(center->getXAnimator(), kLastFrame, e.to.x());
    linearKey(center->getYAnimator(), 0, e.from.y());
    linearKey(center->getYAnimator(), kLastFrame, e.to.y());
    circle->getFillSettings()->setPaintType(PaintType::flat);
    circle->getFillSettings()->setCurrentColor(e.color);
    circle->getStrokeSettings()->setPaintType(PaintType::none);
    scene.addContained(circle);
}

void setupScene(Canvas& scene)
{
    scene.setCanvasSize(kWidth, kHeight);
    scene.setFps(24);
    scene.setFrameRange({0, kLastFrame});
    scene.setResolution(1);
    scene.getBgColorAnimator()->setColor(kBackground);
    // each goes on top: the first ellipse ends at the bottom of the stack
    for (const auto& e : ellipses())
        addEllipse(scene, e);
}

// The scene frame of the frame, once the pass that renders it is done.
QImage renderFrame(Document& document, Canvas& scene, TaskScheduler& scheduler, const int frame)
{
    scene.anim_setAbsFrame(frame);
    document.actionFinished();
    scheduler.waitTillFinished();
    const auto shown = scene.getSceneFrame();
    return shown ? shown->getImage() : QImage();
}

// Runs the 49 frames per iteration, counting frames per second and the GUI thread's
// CPU time per frame.
void runFrames(benchmark::State& state, const std::function<void(int)>& drawFrame)
{
    double guiMicros = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const double cpuStart = threadCpuMicroseconds();
        for (int frame = 0; frame <= kLastFrame; frame++)
            drawFrame(frame);
        guiMicros += threadCpuMicroseconds() - cpuStart;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double frames = double(kFrames) * state.iterations();
    state.counters["fps"] = frames / seconds;
    state.counters["gui_ms_per_frame"] = guiMicros / 1000 / frames;
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
}

// The 49 frames of the scene, each through the real render path: frame set, the
// document's scheduling pass, the render data on the CPU threads, the scene's image.
void BM_EllipseScene(benchmark::State& state)
{
    TaskScheduler scheduler(static_cast<int>(state.range(0)));
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    setupScene(*scene);
    // a render that lost its ellipses would measure nothing: the top one must show
    const Ellipse& top = ellipses().back();
    const QImage first = renderFrame(document, *scene, scheduler, 0);
    if (first.pixelColor(top.from.toPoint()) != top.color)
        return state.SkipWithError("the scene renders without its ellipses");
    runFrames(state, [&](const int frame) {
        // every iteration renders its frames: an edit reaching them all drops the
        // frames the last iteration kept, as any edit would
        if (frame == 0)
            scene->prp_afterWholeInfluenceRangeChanged();
        const QImage image = renderFrame(document, *scene, scheduler, frame);
        benchmark::DoNotOptimize(image.constBits());
    });
}
BENCHMARK(BM_EllipseScene)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames by bare QPainter on one thread into one image.
void BM_EllipseSceneQPainter(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    runFrames(state, [&](const int frame) {
        image.fill(kBackground);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const auto& e : ellipses()) {
            painter.setBrush(e.color);
            painter.drawEllipse(e.centerAt(frame), e.radius, e.radius);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    });
}
BENCHMARK(BM_EllipseSceneQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
