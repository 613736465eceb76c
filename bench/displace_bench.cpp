/*
 * Times the atomic and spatial path displacement filters, with and without resampling, on one
 * large path. The path is built once, before the timed loop, and the benchmark's argument picks
 * the filter call.
 */
#include "Graphics/kpath.h"
#include "Segments/pathdisplace.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {
// A wandering closed path of 10,000 cubic segments, about 500,000 units long.
kPath tenThousandSegmentPath()
{
    // The fixed seed repeats the same path on every run, which keeps timings comparable.
    std::mt19937 gen(42);
    std::uniform_real_distribution<float> val(-30, 30);
    kPath path;
    kPoint p(0, 0);
    path.moveTo(p);
    for (int i = 0; i < 10000; i++) {
        // Each segment moves 10 to 70 units right and up to 30 up or down, so the path drifts
        // rightwards.
        const kPoint e = p + kPoint(val(gen) + 40, val(gen));
        path.cubicTo(p + kPoint(val(gen), val(gen)), e + kPoint(val(gen), val(gen)), e);
        p = e;
    }
    path.close();
    return path;
}

// The values double as benchmark arguments and as indexes into names, so a new mode also needs a
// switch case, a label and a wider DenseRange.
enum Mode
{
    atomic,
    spatial,
    atomicResampled,
    spatialResampled
};
} // namespace

// Displaces the whole path once per iteration. Resampling uses segments of 50 units,
// about as many samples as the path has segments.
static void BM_Displace(benchmark::State& state)
{
    const kPath src = tenThousandSegmentPath();
    const Mode mode = static_cast<Mode>(state.range(0));
    kPath dst;
    for (auto _ : state) {
        switch (mode) {
        case atomic:
            gAtomicDisplaceFilterPath(17, &dst, src, 5);
            break;
        case spatial:
            gSpatialDisplaceFilterPath(17, 100, &dst, src, 5);
            break;
        case atomicResampled:
            gAtomicDisplaceFilterPath(17, &dst, src, 5, 50, 0.5f);
            break;
        case spatialResampled:
            gSpatialDisplaceFilterPath(17.5, 100, &dst, src, 5, 50, 0.5f);
            break;
        }
        benchmark::DoNotOptimize(dst);
    }
    static const char* const names[] = {"atomic", "spatial", "atomic resampled",
                                        "spatial resampled"};
    state.SetLabel(names[mode]);
}
BENCHMARK(BM_Displace)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
