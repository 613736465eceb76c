#ifndef SOUNDREADER_H
#define SOUNDREADER_H

#include "Private/Tasks/kcputask.h"
#include "ksoundsettings.h"
#include "smartPointers/stdpointer.h"
#include "soundmerger.h"

#include <QList>

class AudioStreamsData;
class SoundHandler;

// Decodes a run of consecutive seconds of a file and resamples them to the global format as
// it was when the reader was made. Decoding is CPU work: readers of different files run on
// the worker threads side by side, while the readers of one stream wait for each other, so a
// run reads ahead in one task what would otherwise be that many waits in turn.
class SoundReader : public kCpuTask
{
    friend class StdSelfRef;

protected:
    SoundReader(SoundHandler* handler, const std::shared_ptr<AudioStreamsData>& stream,
                int firstSecond, int secondCount = 1);

public:
    ~SoundReader() override;

    void process() override { readFrame(); }
    // reads every second of the run; throws on a failure of the file
    void readFrame();

    int firstSecond() const { return mFirstSecond; }
    int lastSecond() const { return mFirstSecond + mSecondCount - 1; }
    bool coversSecond(int second) const { return second >= mFirstSecond && second <= lastSecond(); }
    const kSoundSettingsData& settings() const { return mSettings; }
    // the block of a second of the run once read; empty past the end of the file
    std::shared_ptr<Samples> samples(int second) const;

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

    // the handler may go first: then the blocks go nowhere
    const StdPointer<SoundHandler> mSoundHandler;
    const std::shared_ptr<AudioStreamsData> mAudioStreamsData;
    const int mFirstSecond;
    const int mSecondCount;
    const kSoundSettingsData mSettings;
    std::vector<std::shared_ptr<Samples>> mBlocks;
    bool mHoldsStream = false;
};

// The reader the sounds use: it also hands the block of each second to every mix waiting
// for it, with the placement of the sound that asked.
class SoundReaderForMerger : public SoundReader
{
    friend class StdSelfRef;

protected:
    using SoundReader::SoundReader;

public:
    // one entry per mix, second and key; the data's block is left empty
    void addSingleSound(SoundMerger* merger, int second, const void* key,
                        const SingleSoundData& data);

    int entryCount() const { return mEntries.count(); }

protected:
    void afterProcessing() override;

private:
    struct Entry
    {
        StdPointer<SoundMerger> merger;
        int second;
        const void* key;
        SingleSoundData data;
    };
    QList<Entry> mEntries;
};

#endif // SOUNDREADER_H
