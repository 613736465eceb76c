/*
 * Measures what a chain of zigzag, displace and dash effects costs on outlines, once through scene
 * boxes and scheduler tasks and once as direct calls on one thread. Both cases take their curves
 * from closedCurve() and their effect values from StackValues, count through the same frames and
 * report through countPerBox(), so their per_box figures can be set side by side. A change to the
 * effects' order, values or stroke width in one case has to be repeated in the other.
 */
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/pathboxrenderdata.h"
#include "Boxes/smartvectorpath.h"
#include "PathEffects/dashpatheffect.h"
#include "PathEffects/displacepatheffect.h"
#include "PathEffects/patheffectcollection.h"
#include "PathEffects/zigzagpatheffect.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"

#include "threadcputime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBoxCount = 1000;
constexpr int kLastFrame = 1000;

// a closed curve of 16 nodes, about 100 units across, a little different per box
kPath closedCurve(const int box)
{
    constexpr int nodes = 16;
    const float cx = 60 + 120 * (box % 30);
    const float cy = 60 + 120 * (box / 30);
    const auto at = [&](const double angle, const double radius) {
        return kPoint(float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)));
    };
    // Odd nodes lie 44 to 50 units out, by box number: box 31 gives 44 + 31 % 7 = 47 around the
    // centre (180, 180). The node count must stay even, so that node 16 gets node 0's radius and
    // the last segment ends where the path began.
    const auto radius = [box](const int node) { return node % 2 ? 44 + box % 7 : 50; };
    const double step = 2 * M_PI / nodes;
    kPath path;
    path.moveTo(at(0, radius(0)));
    for (int i = 0; i < nodes; i++) {
        const double a = i * step;
        path.cubicTo(at(a + step / 3, radius(i)), at(a + 2 * step / 3, radius(i + 1)),
                     at(a + step, radius(i + 1)));
    }
    path.close();
    return path;
}

// the base effects' values at a frame; the seed changes every frame
struct StackValues
{
    static constexpr double angle = 30;
    static constexpr double distance = 10;
    static constexpr float deviation = 5;
    static constexpr float dash = 5;
    static double seed(const int frame) { return frame * 7.; }
};

void countPerBox(benchmark::State& state, const double guiMicroseconds,
                 const double workerMicroseconds = -1)
{
    const double boxes = double(state.iterations()) * kBoxCount;
    // seconds per box, printed with its SI prefix
    state.counters["per_box"] =
        benchmark::Counter(boxes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A negative time means not measured, and its counter is left out.
    if (guiMicroseconds >= 0)
        state.counters["gui_us_per_box"] = guiMicroseconds / boxes;
    if (workerMicroseconds >= 0)
        state.counters["worker_us_per_box"] = workerMicroseconds / boxes;
}

// Boxes whose outlines go through zigzag, displace and dash: each iteration moves to
// the next frame, sets up every box's render data and runs their path-effect tasks
// until all have handed their paths back; the render data are not drawn.
void BM_PathEffectsStack(benchmark::State& state)
{
    // Declared first, so it is destroyed after the scene, the boxes and their render data.
    TaskScheduler scheduler(int(state.range(0)));
    const auto scene = SelfRef::sCreate<Canvas>();
    std::vector<qsptr<SmartVectorPath>> boxes;
    std::vector<QrealAnimator*> seeds;
    for (int i = 0; i < kBoxCount; i++) {
        const auto box = SelfRef::sCreate<SmartVectorPath>();
        box->loadSkPath(closedCurve(i));
        box->getFillSettings()->setPaintType(PaintType::none);
        box->getStrokeSettings()->setCurrentStrokeWidth(2);
        const auto zigzag = SelfRef::sCreate<ZigZagPathEffect>();
        // Properties are reached by index, so reordering an effect's children would set the wrong
        // one here.
        zigzag->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(StackValues::angle);
        zigzag->ca_getChildAt<QrealAnimator>(1)->setCurrentBaseValue(StackValues::distance);
        const auto displace = SelfRef::sCreate<DisplacePathEffect>();
        displace->ca_getChildAt<QrealAnimator>(1)->setCurrentBaseValue(StackValues::deviation);
        // Not an owning pointer: the displace effect must outlive its use.
        seeds.push_back(displace->ca_getChildAt<QrealAnimator>(0));
        const auto dash = SelfRef::sCreate<DashPathEffect>();
        dash->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(StackValues::dash);
        for (const qsptr<PathEffect>& effect :
             {qsptr<PathEffect>(zigzag), qsptr<PathEffect>(displace), qsptr<PathEffect>(dash)})
            box->getPathEffectsAnimators()->addChild(effect);
        scene->addContained(box);
        boxes.push_back(box);
    }
    // Keys hold seed 0 at frame 0 and 7000 at frame 1000. The scene moves first so that each key
    // lands on its own frame.
    for (const int frame : {0, kLastFrame}) {
        scene->anim_setAbsFrame(frame);
        for (QrealAnimator* const seed : seeds) {
            seed->anim_saveCurrentValueAsKey();
            seed->setCurrentBaseValue(StackValues::seed(frame));
        }
    }

    int frame = 0;
    double gui = 0;
    double all = 0;
    std::vector<stdsptr<BoxRenderData>> datas(kBoxCount);
    for (auto _ : state) {
        // Runs 1 to 1000, then 1 again. The set-up left the scene at 1000, so even the first
        // iteration changes the frame.
        frame = frame % kLastFrame + 1;
        scene->anim_setAbsFrame(frame);
        // the last frame's render data go first: releasing them is not the set-up's cost
        std::fill(datas.begin(), datas.end(), nullptr);
        // The frame change and the release above count in the benchmark's own time, and so in
        // per_box, but not in the two CPU figures.
        const double start = threadCpuMicroseconds();
        const double allStart = processCpuMicroseconds();
        for (int i = 0; i < kBoxCount; i++) {
            SmartVectorPath* const box = boxes[std::size_t(i)].get();
            datas[std::size_t(i)] = box->createRenderData(frame);
            box->setupRenderData(frame, QMatrix(), datas[std::size_t(i)].get(), scene.get());
        }
        // Must come before the clocks are read, or work still running would be missing from the
        // workers' share.
        scheduler.waitTillFinished();
        gui += threadCpuMicroseconds() - start;
        all += processCpuMicroseconds() - allStart;
    }
    // the workers' share, waiting for tasks included
    countPerBox(state, gui, all - gui);
}
// The argument is the scheduler's thread count. Real time is used because this thread's CPU time
// would miss the workers' part.
BENCHMARK(BM_PathEffectsStack)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// the same geometry on the paths directly, one thread
void BM_PathEffectsStackBaseline(benchmark::State& state)
{
    std::vector<kPath> paths;
    for (int i = 0; i < kBoxCount; i++)
        paths.push_back(closedCurve(i));
    // as a box's outline settings give it
    kStrokeStyle stroker;
    stroker.width = 2;
    stroker.cap = kStrokeStyle::Cap::round;
    stroker.join = kStrokeStyle::Join::round;
    int frame = 0;
    for (auto _ : state) {
        frame = frame % kLastFrame + 1;
        for (const kPath& source : paths) {
            // The effects change the path in place, so each frame starts from a copy; otherwise
            // they would pile up.
            kPath path = source;
            ZigZagEffectCaller(StackValues::angle, StackValues::distance).apply(path);
            DisplaceEffectCaller(StackValues::seed(frame), StackValues::deviation, 20, 0, false)
                .apply(path);
            DashEffectCaller(StackValues::dash).apply(path);
            kPath outline = gStrokePath(path, stroker);
            benchmark::DoNotOptimize(outline);
        }
    }
    countPerBox(state, -1);
}
BENCHMARK(BM_PathEffectsStackBaseline)->Unit(benchmark::kMillisecond);

} // namespace
