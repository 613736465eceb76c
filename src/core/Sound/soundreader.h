#ifndef SOUNDREADER_H
#define SOUNDREADER_H

#include "Private/Tasks/kcputask.h"
#include "ksoundsettings.h"
#include "smartPointers/stdpointer.h"
#include "soundmerger.h"

#include <QList>

class AudioStreamsData;
class SoundHandler;

// Decodes one second of a file and resamples it to the global format as it was when the
// reader was made. Decoding is CPU work: readers of different files run on the worker
// threads side by side, while the readers of one stream wait for each other.
class SoundReader : public kCpuTask
{
    friend class StdSelfRef;

protected:
    SoundReader(SoundHandler* handler, const std::shared_ptr<AudioStreamsData>& stream, int second,
                const iValueRange& sampleRange);

public:
    ~SoundReader() override;

    void process() override { readFrame(); }
    // throws on a failure of the file
    void readFrame();

    int second() const { return mSecond; }
    const iValueRange& sampleRange() const { return mSampleRange; }
    const kSoundSettingsData& settings() const { return mSettings; }
    const std::shared_ptr<Samples>& samples() const { return mSamples; }

protected:
    void beforeProcessing(Hardware hardware) override;
    void afterProcessing() override;
    void afterCanceled() override;
    bool handleException() override;
    // the sound that asked still has its data
    bool handlerHasData() const;

private:
    // gives the stream back however the read ended
    void releaseStream();

    // the handler may go first: then the block goes nowhere
    const StdPointer<SoundHandler> mSoundHandler;
    const std::shared_ptr<AudioStreamsData> mAudioStreamsData;
    const int mSecond;
    const iValueRange mSampleRange;
    const kSoundSettingsData mSettings;
    std::shared_ptr<Samples> mSamples;
    bool mHoldsStream = false;
};

// The reader the sounds use: it also hands its block to every mix waiting for it, with the
// placement of every sound that asked.
class SoundReaderForMerger : public SoundReader
{
    friend class StdSelfRef;

protected:
    using SoundReader::SoundReader;

public:
    // one entry per key; the data's block is left empty
    void addSingleSound(const void* key, const SingleSoundData& data);
    void addMerger(SoundMerger* merger);

    int singleSoundCount() const { return mSingleSounds.count(); }
    int mergerCount() const { return mMergers.count(); }

protected:
    void afterProcessing() override;

private:
    QList<const void*> mSoundKeys;
    QList<SingleSoundData> mSingleSounds;
    QList<StdPointer<SoundMerger>> mMergers;
};

#endif // SOUNDREADER_H
