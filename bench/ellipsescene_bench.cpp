#include "ellipsescene.h"

#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace ellipsescene;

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
