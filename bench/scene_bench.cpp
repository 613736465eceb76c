#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/updatepaintsettings.h"
#include "Boxes/boundingbox.h"
#include "Boxes/boxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "skia/skqtconversions.h"

#include <benchmark/benchmark.h>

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
