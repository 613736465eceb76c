#include "Animators/qrealanimator.h"
#include "Animators/staticcomplexanimator.h"
#include "Expressions/expression.h"

#include <benchmark/benchmark.h>

namespace {

class BenchGroup : public StaticComplexAnimator
{
public:
    BenchGroup() : StaticComplexAnimator("group") {}
};

// a group holding the driven number and two keyed inputs
struct ExpressionScene
{
    qsptr<BenchGroup> group = SelfRef::sCreate<BenchGroup>();
    qsptr<QrealAnimator> target = SelfRef::sCreate<QrealAnimator>("target");
    qsptr<QrealAnimator> a = SelfRef::sCreate<QrealAnimator>("a");
    qsptr<QrealAnimator> b = SelfRef::sCreate<QrealAnimator>("b");

    ExpressionScene()
    {
        group->ca_addChild(target);
        group->ca_addChild(a);
        group->ca_addChild(b);
        for (int i = 0; i <= 100; i++) {
            a->anim_appendKey(StdSelfRef::sCreate<QrealKey>((i * 37) % 101, i * 10, a.get()));
            b->anim_appendKey(StdSelfRef::sCreate<QrealKey>((i * 13) % 17, i * 10, b.get()));
        }
    }
};

constexpr int kEvaluations = 10000;

// the frames visited: fractional, spread over the keyed range
double frameOf(int i)
{
    return (i * 7) % 1000 + 0.5;
}

void setPerEvaluation(benchmark::State& state)
{
    state.counters["per_eval"] = benchmark::Counter(
        kEvaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 10,000 evaluations of a three-binding expression at other frames than the current
// one: one argument list and one call each, the engine set up once
void BM_ExpressionEvaluate(benchmark::State& state)
{
    ExpressionScene scene;
    const auto expr = Expression::sCreate("x = a;y = b;f = $frame", "", "return x * y + f;",
                                          scene.target.get(), Expression::sQrealAnimatorTester);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kEvaluations; i++)
            sum += expr->evaluate(frameOf(i)).toNumber();
        benchmark::DoNotOptimize(sum);
    }
    setPerEvaluation(state);
}
BENCHMARK(BM_ExpressionEvaluate)->Unit(benchmark::kMillisecond);

// the same values and arithmetic in C++
void BM_ExpressionBaseline(benchmark::State& state)
{
    ExpressionScene scene;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kEvaluations; i++) {
            const double frame = frameOf(i);
            sum += scene.a->getEffectiveValue(frame) * scene.b->getEffectiveValue(frame) + frame;
        }
        benchmark::DoNotOptimize(sum);
    }
    setPerEvaluation(state);
}
BENCHMARK(BM_ExpressionBaseline)->Unit(benchmark::kMillisecond);

} // namespace
