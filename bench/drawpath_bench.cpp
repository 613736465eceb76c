#include "drawpath.h"
#include "support/freehandstroke.h"

#include <benchmark/benchmark.h>

// Letting go of a freehand stroke: smoothing and the automatic fit as the draw-path
// tool finishes it with the default window 25 and maximum error 50. No box is made.
static void BM_DrawPathFit(benchmark::State& state)
{
    DrawPath path;
    const QVector<QPointF> stroke = freehandStroke(int(state.range(0)));
    int segments = 0;
    for (auto _ : state) {
        path.clear();
        path.pts = stroke;
        path.smooth(25);
        path.fit(50, true);
        segments = path.fitted.count();
        benchmark::DoNotOptimize(path.fitted);
    }
    state.counters["segments"] = segments;
}
BENCHMARK(BM_DrawPathFit)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
