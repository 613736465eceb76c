#include "Animators/qrealanimator.h"
#include "Animators/staticcomplexanimator.h"

#include <benchmark/benchmark.h>

namespace {

class BenchGroup : public StaticComplexAnimator
{
public:
    BenchGroup() : StaticComplexAnimator("group") {}
};

qsptr<QrealAnimator> keyedAnimator(int keyCount, int frameStep)
{
    const auto anim = SelfRef::sCreate<QrealAnimator>("value");
    for (int i = 0; i < keyCount; i++) {
        const auto key = StdSelfRef::sCreate<QrealKey>((i * 37) % 101, i * frameStep, anim.get());
        if (i % 2) {
            key->setC0Enabled(true);
            key->setC1Enabled(true);
        }
        anim->anim_appendKey(key);
    }
    anim->graph_constrainCtrlsFrameValues();
    return anim;
}

// 1,000,000 fractional-frame evaluations on an animator of 1,000 keys; the
// per-evaluation time is the reported time divided by 1e6.
void BM_QrealValueAtFrame(benchmark::State& state)
{
    const auto anim = keyedAnimator(1000, 10);
    const int evaluations = 1000000;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < evaluations; i++) {
            const double frame = (i % 9990) + 0.37;
            sum += anim->calculateBaseValueAtRelFrame(frame);
        }
        benchmark::DoNotOptimize(sum);
    }
    // seconds per evaluation, printed with its SI prefix ("170n" is 170 ns)
    state.counters["per_eval"] =
        benchmark::Counter(double(state.iterations()) * evaluations,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QrealValueAtFrame)->Unit(benchmark::kMillisecond);

// inserting a child carrying 10,000 keys into a group of 100 keyed children
void BM_InsertChildWithKeys(benchmark::State& state)
{
    BenchGroup group;
    for (int i = 0; i < 100; i++)
        group.ca_addChild(keyedAnimator(100, 7 + i % 5));
    for (auto _ : state) {
        state.PauseTiming();
        const auto child = keyedAnimator(10000, 3);
        state.ResumeTiming();
        group.ca_addChild(child);
        state.PauseTiming();
        group.ca_removeChild(child);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertChildWithKeys)->Unit(benchmark::kMillisecond);

// a minute of 48 kHz volume factors walked through a snapshot of a keyed volume
// (a key every 10 frames at 24 fps), as the sound mixer walks it; the per-sample
// time is the reported time divided by 2,880,000
void BM_SnapshotVolumeWalk(benchmark::State& state)
{
    const auto anim = keyedAnimator(200, 10);
    const auto snapshot = anim->makeSnapshot(48000 / 24., 0.01);
    const int samples = 60 * 48000;
    for (auto _ : state) {
        QrealSnapshot::Iterator it(0, 1000, &snapshot);
        double sum = 0;
        for (int i = 0; i < samples; i++)
            sum += it.getValueAndProgress(1);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_sample"] =
        benchmark::Counter(double(state.iterations()) * samples,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnapshotVolumeWalk)->Unit(benchmark::kMillisecond);

} // namespace
