#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/updatepaintsettings.h"
#include "Boxes/boundingbox.h"
#include "Boxes/boxrenderdata.h"
#include "Boxes/rectanglebox.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "skia/skqtconversions.h"

#include "threadcputime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Fills its rectangle from the flat fill taken at set-up.
class FlatFillRenderData : public BoxRenderData
{
public:
    using BoxRenderData::BoxRenderData;

    void updateRelBoundingRect() override { fRelBoundingRect = QRectF(0, 0, 8, 8); }
    void drawSk(kCanvas* canvas) override
    {
        kPaint paint;
        fFill.applyPainterSettingsSk(paint, 1);
        canvas->drawRect(toSkRect(fRelBoundingRect), paint);
    }

    UpdatePaintSettings fFill;
};

class FlatFillBox : public BoundingBox
{
public:
    FlatFillBox() : BoundingBox("fill", kBoxType::rectangle) {}

    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<FlatFillRenderData>(this);
    }
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override
    {
        BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
        static_cast<FlatFillRenderData*>(data)->fFill =
            UpdatePaintSettings(QColor(200, 40, 40), PaintType::flat);
    }
};

constexpr int kBoxCount = 1000;
constexpr int kFrames = 100;

// A shown scene of boxes each moving along x over the frames.
Canvas* movingBoxesScene(Document& document, int count)
{
    Canvas* const scene = document.createNewScene();
    for (int i = 0; i < count; i++) {
        const auto box = SelfRef::sCreate<FlatFillBox>();
        const auto x = box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(i % 40 * 40, 0, x));
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(i % 40 * 40 + 400, kFrames, x));
        box->getBoxTransformAnimator()->getPosAnimator()->getYAnimator()->setCurrentBaseValue(
            i / 40 * 40);
        scene->addContained(box);
    }
    document.addVisibleScene(scene);
    return scene;
}

} // namespace

// One frame step of 1,000 moving boxes: the move, the scheduling pass and the
// hand-over of the finished renders, timed on the GUI thread.
static void BM_BoxFrameStep(benchmark::State& state)
{
    TaskScheduler scheduler;
    Document document(scheduler);
    Canvas* const scene = movingBoxesScene(document, kBoxCount);
    scheduler.waitTillFinished();
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 1) % kFrames;
        scene->anim_setAbsFrame(frame);
        scheduler.queTasks();
        scheduler.waitTillFinished();
    }
    state.counters["cpu_per_box"] = benchmark::Counter(
        double(kBoxCount) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_BoxFrameStep)->Unit(benchmark::kMillisecond);

namespace {

// Rectangles in rows; keyed ones move along x over the frames, the others stay put.
Canvas* rectanglesScene(Document& document, const int count, const bool keyed)
{
    Canvas* const scene = document.createNewScene();
    for (int i = 0; i < count; i++) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setBottomRightPos(QPointF(8, 8));
        const auto pos = box->getBoxTransformAnimator()->getPosAnimator();
        const qreal x = i % 100 * 16;
        if (keyed) {
            const auto xAnim = pos->getXAnimator();
            xAnim->anim_appendKey(StdSelfRef::sCreate<QrealKey>(x, 0, xAnim));
            xAnim->anim_appendKey(StdSelfRef::sCreate<QrealKey>(x + 400, kFrames, xAnim));
        } else {
            pos->getXAnimator()->setCurrentBaseValue(x);
        }
        pos->getYAnimator()->setCurrentBaseValue(i / 100 % 60 * 16);
        scene->addContained(box);
    }
    return scene;
}

// Each iteration steps one frame and plans the scene's renders; the queued work is
// cancelled before it runs. GUI-thread CPU time per box.
void frameChangePlanning(benchmark::State& state, const bool keyed)
{
    const int count = int(state.range(0));
    TaskScheduler scheduler;
    Document document(scheduler);
    Canvas* const scene = rectanglesScene(document, count, keyed);
    // the first frame's renders are done, so a box that does not change has nothing to plan
    scheduler.setSceneQueFunc([scene]() { scene->queTasks(); });
    scheduler.queTasks();
    scheduler.waitTillFinished();
    double planMicros = 0;
    scheduler.setSceneQueFunc([&]() {
        const double start = threadCpuMicroseconds();
        scene->queTasks();
        planMicros += threadCpuMicroseconds() - start;
        scheduler.clearTasks();
    });
    int frame = 0;
    for (auto _ : state) {
        frame = frame % kFrames + 1;
        const double start = threadCpuMicroseconds();
        scene->anim_setAbsFrame(frame);
        planMicros += threadCpuMicroseconds() - start;
        scheduler.queTasks();
        // what the pass handed out already (the scene's composite) comes back, as
        // it does between two frame steps in the application; left unreported it
        // would hold every frame's render data
        state.PauseTiming();
        scheduler.waitTillFinished();
        state.ResumeTiming();
    }
    state.counters["us_per_box"] = planMicros / (double(state.iterations()) * count);
}

} // namespace

static void BM_FrameChangePlanning(benchmark::State& state)
{
    frameChangePlanning(state, true);
}
BENCHMARK(BM_FrameChangePlanning)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same scene without keys: the frame step finds nothing to plan.
static void BM_FrameChangePlanningBaseline(benchmark::State& state)
{
    frameChangePlanning(state, false);
}
BENCHMARK(BM_FrameChangePlanningBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Adds count rectangles to a new scene, each on top and under the same name, as
// pasting or reading many boxes does: every one is numbered and moves the ids of
// those below it. The boxes are made, and the scene dropped, off the clock.
static void BM_AddRectangles(benchmark::State& state)
{
    const int count = int(state.range(0));
    TaskScheduler scheduler;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>(scheduler);
        Canvas* const scene = document->createNewScene();
        std::vector<qsptr<RectangleBox>> boxes;
        for (int i = 0; i < count; i++)
            boxes.push_back(SelfRef::sCreate<RectangleBox>());
        state.ResumeTiming();
        for (const auto& box : boxes)
            scene->addContained(box);
        state.PauseTiming();
        boxes.clear();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddRectangles)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
