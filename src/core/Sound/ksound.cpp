#include "ksound.h"

#include "canvas.h"
#include "ksoundsettings.h"
#include "simplemath.h"
#include "soundcomposition.h"
#include "soundmerger.h"

#include <climits>
#include <cmath>

namespace {

qint64 nearest(const double x)
{
    return qint64(std::floor(x + 0.5));
}

int clampedInt(const double x)
{
    return int(qBound(double(INT_MIN), x, double(INT_MAX)));
}

iValueRange scaled(const iValueRange& frames, const double spf)
{
    if (!frames.isValid())
        return frames;
    // unbounded frames stay unbounded: sample positions pass the frames' bounds early
    const int lo =
        frames.min == iValueRange::EMIN ? INT_MIN : clampedInt(std::floor(frames.min * spf));
    // the last frame is heard to its end: up to the sample before the next frame starts
    const int hi = frames.max == iValueRange::EMAX
                       ? INT_MAX
                       : clampedInt(std::ceil((double(frames.max) + 1) * spf) - 1);
    return {lo, hi};
}

} // namespace

kSound::kSound() : kBoxOrSound("sound")
{
    // not told when its scene is destroyed: the scene lets its tree go without a word
    connect(this, &Property::prp_sceneChanged, this, &kSound::updateComposition);
    // its selected flag is its place in the scene's property selection
    connect(this, &Property::prp_selectionChanged, this, &kSound::setSelected);
}

Canvas* kSound::joinedScene() const
{
    return mJoinedScene.data();
}

void kSound::leaveComposition()
{
    const auto scene = mJoinedScene.data();
    mJoinedScene.clear();
    if (scene)
        scene->getSoundComposition()->removeSound(ref<kSound>());
}

void kSound::updateComposition()
{
    Canvas* const scene = wantsComposition() ? getParentScene() : nullptr;
    if (scene == mJoinedScene)
        return;
    leaveComposition();
    if (!scene)
        return;
    mJoinedScene = scene;
    scene->getSoundComposition()->addSound(ref<kSound>());
}

double kSound::getCanvasFPS() const
{
    const auto scene = getParentScene();
    return scene ? scene->getFps() : 1.0;
}

iValueRange kSound::relSampleRange() const
{
    const double spf = kSoundSettings::sSampleRate() / getCanvasFPS();
    return scaled(prp_relInfluenceRange(), spf);
}

iValueRange kSound::absSampleRange() const
{
    const double spf = kSoundSettings::sSampleRate() / getCanvasFPS();
    return scaled(prp_relRangeToAbsRange(prp_relInfluenceRange()), spf);
}

iValueRange kSound::absSecondRange() const
{
    const iValueRange samples = absSampleRange();
    if (!samples.isValid())
        return samples;
    const qint64 rate = kSoundSettings::sSampleRate();
    const auto second = [rate](const int sample) {
        return int(sample >= 0 ? sample / rate : -((-qint64(sample) + rate - 1) / rate));
    };
    // unbounded stays unbounded
    return {samples.min == INT_MIN ? INT_MIN : second(samples.min),
            samples.max == INT_MAX ? INT_MAX : second(samples.max)};
}

int kSound::getSampleShift() const
{
    const double spf = kSoundSettings::sSampleRate() / getCanvasFPS();
    return clampedInt(double(nearest(spf * prp_getTotalFrameShift())));
}

iValueRange kSound::absSecondToRelSecondsAbsStretch(const int absSecond) const
{
    // everything in doubles and clamped to the source before it becomes a range: a
    // stretch near 0 asks for millions of seconds
    const qint64 last = qint64(std::ceil(durationSeconds())) - 1;
    if (last < 0)
        return {0, -1};
    const double s = std::abs(getStretch());
    const double speed = isZero6Dec(s) ? 10000000 : 1 / s;
    const double fps = getCanvasFPS();
    const double d = prp_absFrameToRelFrameF(absSecond * fps) * speed / fps;
    // a second this far from the source's start (12 h at most; a stretch near 0 reaches at
    // most 1e7 seconds past it) covers none of it: answered before rounding to int
    if (!(std::abs(d) < 1e9))
        return {0, -1};
    double lo;
    double hi;
    if (isInteger4Dec(d)) {
        const double h = double(nearest(d));
        lo = h;
        if (isOne4Dec(s) || s > 1) {
            hi = h;
        } else {
            const double f = d + speed - 1;
            hi = isInteger4Dec(f) ? double(nearest(f)) : qMax(h, std::ceil(f));
        }
    } else {
        lo = std::floor(d);
        hi = std::ceil(d + speed - 1);
    }
    if (hi < 0 || lo > last)
        return {0, -1};
    return {int(qMax(0.0, lo)), int(qMin(double(last), hi))};
}

iValueRange kSound::absSecondToRelSeconds(const int absSecond) const
{
    const iValueRange r = absSecondToRelSecondsAbsStretch(absSecond);
    if (getStretch() >= 0 || !r.isValid())
        return r;
    // source sample x plays at mirrored position c x rate - 1 - x, so mirrored second j
    // is source second c - 1 - j
    const int c = int(std::ceil(durationSeconds()));
    return {c - 1 - r.max, c - 1 - r.min};
}

void kSound::placement(SingleSoundData& data) const
{
    data.sampleShift = getSampleShift();
    data.sampleRange = absSampleRange();
    data.volume = getVolumeSnap();
    data.stretch = getStretch();
    data.mirrorEnd = qint64(std::ceil(durationSeconds())) * kSoundSettings::sSampleRate();
}
