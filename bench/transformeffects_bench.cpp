#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/pathbox.h"
#include "TransformEffects/followpatheffect.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int sLastFrame = 100;

class PlainBox : public BoundingBox
{
public:
    PlainBox() : BoundingBox("box", kBoxType::rectangle) {}
};

// an open wavy outline of 64 nodes, about 640 units long
class WaveBox : public PathBox
{
public:
    WaveBox() : PathBox("wave", kBoxType::vectorPath)
    {
        mOutline.moveTo(0, 0);
        for (int i = 1; i < 64; i++) {
            const float x = 10 * i;
            const float y = i % 2 ? 15 : -15;
            mOutline.cubicTo(x - 7, -y, x - 3, y, x, y);
        }
    }

    using PathBox::getRelativePath;
    kPath getRelativePath(qreal) const override { return mOutline; }
    bool differenceInEditPathBetweenFrames(int, int) const override { return false; }

private:
    kPath mOutline;
};

// keys the animator at the first and last frame; the scene must be at the first
void keyBetween(Canvas& scene, const std::vector<QrealAnimator*>& anims,
                const std::function<qreal(int)>& first, const qreal last)
{
    for (const int frame : {0, sLastFrame}) {
        scene.anim_setAbsFrame(frame);
        for (std::size_t i = 0; i < anims.size(); i++) {
            anims[i]->anim_saveCurrentValueAsKey();
            anims[i]->setCurrentBaseValue(frame == 0 ? first(int(i)) : last);
        }
    }
}

// each iteration moves the scene one frame on and every box's transform follows
void runFrames(benchmark::State& state, Canvas& scene, const int boxCount)
{
    int frame = 0;
    for (auto _ : state) {
        frame = frame % sLastFrame + 1;
        scene.anim_setAbsFrame(frame);
    }
    // seconds per box, printed with its SI prefix
    state.counters["per_box"] =
        benchmark::Counter(double(state.iterations()) * boxCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// boxes (10,000) following one outline, turned along it, "complete" keyed from the box's share
// to the end
void BM_FollowPathFrame(benchmark::State& state)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto wave = SelfRef::sCreate<WaveBox>();
    scene->addContained(wave);
    const int boxCount = int(state.range(0));
    std::vector<QrealAnimator*> completes;
    for (int i = 0; i < boxCount; i++) {
        const auto box = SelfRef::sCreate<PlainBox>();
        scene->addContained(box);
        const auto effect = SelfRef::sCreate<FollowPathEffect>();
        box->getTransformEffectCollection()->addChild(effect);
        effect->ca_getChildAt<BoolProperty>(1)->setValue(true);
        effect->ca_getChildAt<BoolProperty>(2)->setValue(true);
        effect->targetProperty()->setTarget(wave.get());
        completes.push_back(effect->ca_getChildAt<QrealAnimator>(3));
    }
    keyBetween(
        *scene, completes, [boxCount](int i) { return qreal(i) / boxCount; }, 1);
    runFrames(state, *scene, boxCount);
}
BENCHMARK(BM_FollowPathFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// the same boxes without the effect, their position keyed instead
void BM_FollowPathFrameBaseline(benchmark::State& state)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const int boxCount = int(state.range(0));
    std::vector<QrealAnimator*> xs;
    for (int i = 0; i < boxCount; i++) {
        const auto box = SelfRef::sCreate<PlainBox>();
        scene->addContained(box);
        xs.push_back(box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator());
    }
    keyBetween(
        *scene, xs, [](int i) { return qreal(i) / 10; }, 640);
    runFrames(state, *scene, boxCount);
}
BENCHMARK(BM_FollowPathFrameBaseline)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace
