#include "Segments/cubiclist.h"
#include "Segments/pointhelpers.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {
// A wandering open path of 100 curved segments, about 4000 units long.
CubicList hundredSegmentPath()
{
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> val(-30, 30);
    QList<qCubicSegment2D> segs;
    QPointF p(0, 0);
    for (int i = 0; i < 100; i++) {
        const QPointF e = p + QPointF(val(gen) + 40, val(gen));
        segs << qCubicSegment2D(p, p + QPointF(val(gen), val(gen)), e + QPointF(val(gen), val(gen)),
                                e);
        p = e;
    }
    return CubicList(segs);
}
} // namespace

// 100,000 closest-point queries, one per iteration, at points scattered around the path.
static void BM_ClosestPoint(benchmark::State& state)
{
    const CubicList path = hundredSegmentPath();
    constexpr int kQueries = 100000;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> t(0, 1);
    std::uniform_real_distribution<double> offset(-25, 25);
    std::uniform_int_distribution<int> segment(0, path.count() - 1);
    QVector<QPointF> queries;
    queries.reserve(kQueries);
    for (int i = 0; i < kQueries; i++) {
        const auto& seg = path.at(segment(gen));
        queries << seg.posAtT(t(gen)) + QPointF(offset(gen), offset(gen));
    }
    int i = 0;
    for (auto _ : state) {
        double segT;
        QPointF pos;
        benchmark::DoNotOptimize(path.minDistanceTo(queries.at(i), &segT, &pos));
        benchmark::DoNotOptimize(pos);
        i = (i + 1) % kQueries;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClosestPoint)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// 100,000 t-for-x solves per iteration on eased frame curves between keys 10 frames apart,
// at targets spread over the span: the search every number read between keys runs.
static void BM_TFromX(benchmark::State& state)
{
    const qCubicSegment1D curves[] = {
        {0, 0, 10, 10}, {0, 3.3, 6.7, 10}, {0, 9, 1, 10}, {0, 5, 5, 10}};
    const int solves = 100000;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < solves; i++)
            sum += gTFromX(curves[i % 4], 10. * ((i * 7919) % solves) / solves);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TFromX)->Unit(benchmark::kMillisecond);
