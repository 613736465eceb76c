#ifndef BLOCKSOUND_H
#define BLOCKSOUND_H

#include "CacheHandlers/samples.h"
#include "Sound/ksound.h"
#include "Sound/ksoundlink.h"
#include "soundtestsupport.h"

#include <QMap>

#include <cmath>

// A sound whose decoded seconds are all cached already: second s holds the value
// level(s) on every channel. It is mixed without any file.
class BlockSound : public kSound
{
public:
    // The frame count is given apart from the duration and must agree with it at the scene's frame
    // rate.
    BlockSound(double duration, int frames, std::function<double(int)> level)
        : mDuration(duration), mFrames(frames), mLevel(std::move(level))
    {
    }

    double durationSeconds() const override { return mDuration; }
    QrealSnapshot getVolumeSnap() const override { return QrealSnapshot(volume, 1, 1); }
    std::shared_ptr<Samples> getSamplesForSecond(int second) override
    {
        // A started second counts as a whole one: a duration of 2.5 serves seconds 0, 1 and 2.
        if (second < 0 || second >= std::ceil(mDuration))
            return nullptr;
        const kSoundSettingsData& format = kSoundSettings::sData();
        const qint64 rate = format.sampleRate;
        const double value = mLevel(second);
        // Both ends are inclusive, so at 44100 Hz second 1 covers samples 44100 to 88199.
        return soundtest::block(format, {int(second * rate), int((second + 1) * rate - 1)},
                                [value](qint64) { return value; });
    }
    SoundReaderForMerger* getSecondReader(int) override { return nullptr; }
    double getStretch() const override { return stretch; }
    QSharedPointer<kSound> createLink() override { return SelfRef::sCreate<kSoundLink>(this); }
    iValueRange prp_relInfluenceRange() const override { return {0, mFrames - 1}; }
    int prp_getRelFrameShift() const override { return shift; }

    // Read anew at each call, so a test may change these after the sound is in a scene.
    double volume = 1;
    int shift = 0;
    double stretch = 1;

private:
    const double mDuration;
    const int mFrames;
    const std::function<double(int)> mLevel;
};

#endif // BLOCKSOUND_H
