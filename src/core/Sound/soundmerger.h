#ifndef SOUNDMERGER_H
#define SOUNDMERGER_H

#include "Animators/qrealsnapshot.h"
#include "Private/Tasks/kcputask.h"
#include "framerange.h"
#include "ksoundsettings.h"

#include <QList>
#include <QPointer>

class Samples;
class SoundComposition;

// Where and how one sound's block of source samples plays in a mixed second.
struct SingleSoundData
{
    // scene position = stretched source position + sampleShift
    int sampleShift = 0;
    // the scene positions where the sound may be heard
    iValueRange sampleRange = iValueRange::INVALID;
    // the volume as a factor over the sound's own positions
    QrealSnapshot volume;
    double stretch = 1;
    // for a negative stretch: the source's whole seconds in samples; source position x
    // plays at mirrored position mirrorEnd - 1 - x
    qint64 mirrorEnd = 0;
    std::shared_ptr<Samples> samples;
};

// Deep copy of a block, so that each mix owns what it reads.
std::shared_ptr<Samples> gCopySamples(const Samples& src);

// Adds count = min(source length, destination length, limit) samples of every channel from
// src at srcRange.min to dst at dstRange.min, scaled by the volume read from position
// volumeStart on; the ranges index sample frames. Throws for a format it has no adder for.
void mergeData(const uint8_t* const* src, const iValueRange& srcRange, uint8_t* const* dst,
               const iValueRange& dstRange, int limit, const QrealSnapshot& volume,
               qreal volumeStart, AVSampleFormat format, int channelCount);

// One second of a scene's sound: silence plus every sound placed, cut to where it may be
// heard, stretched and scaled by its volume. Runs on a CPU worker on its own copies.
class SoundMerger : public kCpuTask
{
    friend class StdSelfRef;

protected:
    SoundMerger(int second, const iValueRange& sampleRange, SoundComposition* composition);

public:
    void process() override;

    void addSoundToMerge(SingleSoundData&& data) { mSounds.append(std::move(data)); }
    int second() const { return mSecond; }
    const kSoundSettingsData& settings() const { return mSettings; }
    const std::shared_ptr<Samples>& samples() const { return mSamples; }
    int soundCount() const { return mSounds.count(); }

protected:
    void afterProcessing() override;
    void afterCanceled() override;

private:
    void mergeSound(const SingleSoundData& sound);

    const int mSecond;
    const iValueRange mSampleRange;
    const QPointer<SoundComposition> mComposition;
    const kSoundSettingsData mSettings;
    std::shared_ptr<Samples> mSamples;
    QList<SingleSoundData> mSounds;
};

#endif // SOUNDMERGER_H
