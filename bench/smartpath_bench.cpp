#include "Animators/SmartPath/smartpathanimator.h"
#include "canvas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A closed path of n nodes around a circle; every tenth node is dissolved when
// asked, lying half way between its normal neighbours.
SmartPath circlePath(int n, double radius, bool dissolveTenth)
{
    ListOfNodes nodes;
    for (int i = 0; i < n; i++) {
        if (dissolveTenth && i % 10 == 5) {
            nodes.append(Node(0.5));
            continue;
        }
        const double a = 2 * M_PI * i / n;
        const QPointF p(radius * std::cos(a), radius * std::sin(a));
        const QPointF tangent(-std::sin(a), std::cos(a));
        nodes.append(Node(p - tangent, p, p + tangent));
    }
    NodeList list(std::move(nodes));
    list.setClosed(true);
    return SmartPath(list);
}

struct FrameFixture
{
    FrameFixture()
    {
        scene->ca_addChild(path);
        path->anim_appendKey(
            StdSelfRef::sCreate<SmartPathKey>(circlePath(10000, 1000, true), 0, path.get()));
        path->anim_appendKey(
            StdSelfRef::sCreate<SmartPathKey>(circlePath(10000, 1500, false), 100, path.get()));
        path->updateBaseValue();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<SmartPathAnimator> path = SelfRef::sCreate<SmartPathAnimator>();
};

// The path between two keys of a 10,000-node path: at a fractional frame
// (/value), and as the frame shown after a whole-frame step (/playback).
void BM_SmartPathFrame(benchmark::State& state)
{
    FrameFixture fixture;
    const bool playback = state.range(0) == 1;
    int frame = 0;
    for (auto _ : state) {
        frame = frame % 98 + 1;
        if (playback) {
            fixture.scene->anim_setAbsFrame(frame);
            benchmark::DoNotOptimize(fixture.path->getCurrentPath());
        } else {
            benchmark::DoNotOptimize(fixture.path->getPathAtRelFrame(frame + 0.5));
        }
    }
    state.SetLabel(playback ? "playback" : "value");
}
BENCHMARK(BM_SmartPathFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Copying the 30,000 points of the nodes.
void BM_PathPointsCopyBaseline(benchmark::State& state)
{
    std::vector<QPointF> points(30000);
    for (int i = 0; i < 30000; i++)
        points[i] = QPointF(i, -i);
    for (auto _ : state) {
        std::vector<QPointF> copy(points);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PathPointsCopyBaseline)->Unit(benchmark::kMicrosecond);

struct EditFixture
{
    EditFixture()
    {
        scene->ca_addChild(path);
        for (int i = 0; i < 100; i++)
            path->anim_appendKey(StdSelfRef::sCreate<SmartPathKey>(
                circlePath(1000, 100 + i, i % 2 == 0), i * 10, path.get()));
        path->updateBaseValue();
        scene->newUndoRedoSet();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<SmartPathAnimator> path = SelfRef::sCreate<SmartPathAnimator>();
};

// Removing a middle node of a 1,000-node path with 100 keys as one undo step,
// then undoing and redoing it.
void BM_SmartPathEditUndo(benchmark::State& state)
{
    EditFixture fixture;
    for (auto _ : state) {
        fixture.path->actionRemoveNode(500, false);
        fixture.scene->newUndoRedoSet();
        fixture.scene->undo();
        fixture.scene->redo();
        state.PauseTiming();
        fixture.scene->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SmartPathEditUndo)->Unit(benchmark::kMicrosecond);

// Deep copies of the 101 values such a step records.
void BM_PathValuesCopyBaseline(benchmark::State& state)
{
    EditFixture fixture;
    std::vector<const SmartPath*> values;
    for (const auto key : fixture.path->anim_getKeys())
        values.push_back(&static_cast<SmartPathKey*>(key)->getValue());
    values.push_back(&fixture.path->getBaseValue());
    for (auto _ : state) {
        for (const auto value : values) {
            SmartPath copy(*value);
            benchmark::DoNotOptimize(copy);
        }
    }
}
BENCHMARK(BM_PathValuesCopyBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
