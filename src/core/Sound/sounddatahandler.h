#ifndef SOUNDDATAHANDLER_H
#define SOUNDDATAHANDLER_H

#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/usedrange.h"
#include "FileCacheHandlers/filedatacachehandler.h"

#include <QList>

#include <memory>

class AudioStreamsData;
class Samples;
class SoundReader;
class SoundReaderForMerger;

// The decoded seconds of one audio path, shared by every sound that plays it, and the
// readers under way. GUI thread only.
class SoundDataHandler : public FileDataCacheHandler
{
    Q_OBJECT
public:
    SoundDataHandler();
    ~SoundDataHandler() override;

    void afterSourceChanged() override {}
    // drops every cached second; readers under way go on
    void clearCache() override;

    HddCachableCacheHandler& getCacheHandler() { return mSecondsCache; }
    UsedRange& getUsedRange() { return mUsedRange; }

    // the cached block of a second in the current global format, else null; a block that
    // went to a temporary file is dropped, to be read again
    std::shared_ptr<Samples> getSamplesForSecond(int second);
    // the reader of a second under way, else null
    SoundReaderForMerger* getSecondReader(int second) const;
    // whether the second is cached, in any format, or being read
    bool hasOrReadsSecond(int second) const;
    void addSecondReader(int second, const std::shared_ptr<SoundReaderForMerger>& reader);
    // files a reader's block (nothing for null or another format) and forgets the reader
    void secondReaderFinished(int second, const std::shared_ptr<Samples>& samples,
                              const SoundReader* reader);
    void removeSecondReader(int second, const SoundReader* reader);

    const QList<int>& secondsBeingRead() const { return mSecondsBeingRead; }

    // A stream opened while the file was checked, for the first sound to take instead of
    // opening its own.
    void setSpareStream(const std::shared_ptr<AudioStreamsData>& stream) { mSpareStream = stream; }
    std::shared_ptr<AudioStreamsData> takeSpareStream();

private:
    QList<int> mSecondsBeingRead;
    QList<std::shared_ptr<SoundReaderForMerger>> mSecondReaders;
    HddCachableCacheHandler mSecondsCache;
    UsedRange mUsedRange{&mSecondsCache};
    std::shared_ptr<AudioStreamsData> mSpareStream;
};

#endif // SOUNDDATAHANDLER_H
