#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "canvas.h"
#include "document.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <malloc.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBoxes = 1000;
constexpr int kKeysPerAnimator = 100;

// What a key holds at least: its frame, value, two control points and their flags.
struct PlainKey
{
    int frame;
    double value;
    double c0Frame, c0Value, c1Frame, c1Value;
    bool c0Enabled, c1Enabled;
};

// The heap in use and the resident set after giving free memory back, in bytes.
struct Memory
{
    double heap;
    double resident;

    static Memory sNow()
    {
        malloc_trim(0);
        const struct mallinfo2 info = mallinfo2();
        double resident = 0;
        QFile statm("/proc/self/statm");
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            resident = fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE));
        }
        return {double(info.uordblks + info.hblkhd), resident};
    }
    Memory operator-(const Memory& other) const
    {
        return {heap - other.heap, resident - other.resident};
    }
};

enum class Keys
{
    none,
    positionX,
    positionXY,
    rotation
};

// The animators of a rectangle that get keys in the case.
std::vector<QrealAnimator*> keyedAnimators(RectangleBox& box, const Keys keys)
{
    BoxTransformAnimator* const transform = box.getBoxTransformAnimator();
    QPointFAnimator* const position = transform->getPosAnimator();
    switch (keys) {
    case Keys::none:
        return {};
    case Keys::positionX:
        return {position->getXAnimator()};
    case Keys::positionXY:
        return {position->getXAnimator(), position->getYAnimator()};
    case Keys::rotation:
        return {transform->getRotAnimator()};
    }
    return {};
}

// The memory of 1,000 rectangles in a scene, with 100 keys on each animator of the case.
Memory sceneOf(const Keys keys, int& keyCount)
{
    keyCount = 0;
    const Memory before = Memory::sNow();
    auto document = std::make_unique<Document>();
    Canvas* const scene = document->createNewScene();
    for (int i = 0; i < kBoxes; i++) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setBottomRightPos(QPointF(20, 10));
        for (QrealAnimator* const animator : keyedAnimators(*box, keys)) {
            for (int frame = 0; frame < kKeysPerAnimator; frame++) {
                animator->anim_appendKey(
                    StdSelfRef::sCreate<QrealKey>(i + frame * 0.5, frame, animator));
                keyCount++;
            }
        }
        scene->addContained(box);
    }
    const Memory after = Memory::sNow();
    benchmark::DoNotOptimize(document.get());
    return after - before;
}

// Bytes the model takes per empty rectangle, and per key in each case beside what a plain
// struct of the key's values takes.
void BM_ModelMemory(benchmark::State& state, const Keys keys)
{
    Memory empty{};
    Memory keyed{};
    int keyCount = 0;
    for (auto _ : state) {
        int none = 0;
        empty = sceneOf(Keys::none, none);
        keyed = keys == Keys::none ? empty : sceneOf(keys, keyCount);
    }
    state.counters["heap_bytes_per_rectangle"] = empty.heap / kBoxes;
    state.counters["resident_bytes_per_rectangle"] = empty.resident / kBoxes;
    if (keyCount > 0) {
        state.counters["heap_bytes_per_key"] = (keyed.heap - empty.heap) / keyCount;
        state.counters["resident_bytes_per_key"] = (keyed.resident - empty.resident) / keyCount;
        state.counters["plain_struct_bytes_per_key"] = double(sizeof(PlainKey));
    }
}
BENCHMARK_CAPTURE(BM_ModelMemory, none, Keys::none)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ModelMemory, position_x, Keys::positionX)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ModelMemory, position_xy, Keys::positionXY)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ModelMemory, rotation, Keys::rotation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
