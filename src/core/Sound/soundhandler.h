#ifndef SOUNDHANDLER_H
#define SOUNDHANDLER_H

#include "smartPointers/stdselfref.h"

#include <QPointer>

#include <memory>

class AudioStreamsData;
class HddCachableCacheHandler;
class Samples;
class SoundDataHandler;
class SoundReader;
class SoundReaderForMerger;

// One sound's access to its file: its own opened stream, and the path's shared decoded
// seconds. The data may go before the handler (its file reloaded or removed); the handler
// then has nothing to give.
class SoundHandler : public StdSelfRef
{
public:
    SoundHandler(SoundDataHandler* dataHandler, const std::shared_ptr<AudioStreamsData>& stream);

    SoundDataHandler* dataHandler() const;
    const std::shared_ptr<AudioStreamsData>& audioStreamsData() const { return mStream; }
    HddCachableCacheHandler* getCacheHandler() const;

    std::shared_ptr<Samples> getSamplesForSecond(int second) const;
    SoundReaderForMerger* getSecondReader(int second) const;
    // Makes and queues the reader of a second and of up to sReadAhead - 1 seconds after it
    // that are neither cached nor being read: a wanted second is mostly followed by the
    // next ones, and one run waits once for the stream where single seconds wait in turn.
    static constexpr int sReadAhead = 8;
    SoundReaderForMerger* addSecondReader(int second);

    void secondReaderFinished(int second, const std::shared_ptr<Samples>& samples,
                              const SoundReader* reader);
    void secondReaderCanceled(int second, const SoundReader* reader);

private:
    const QPointer<SoundDataHandler> mDataHandler;
    const std::shared_ptr<AudioStreamsData> mStream;
};

#endif // SOUNDHANDLER_H
