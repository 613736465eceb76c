/*
 * Joins a stream to the decoded seconds shared through a SoundDataHandler. Lookups and finished or
 * canceled reads pass straight on to that handler, and without one they give null or do nothing.
 * addSecondReader is where new reading starts.
 */
#include "soundhandler.h"

#include "Private/Tasks/ktask.h"
#include "audiostreamsdata.h"
#include "ksoundsettings.h"
#include "sounddatahandler.h"
#include "soundreader.h"

#include <cmath>

SoundHandler::SoundHandler(SoundDataHandler* const dataHandler,
                           const std::shared_ptr<AudioStreamsData>& stream)
    : mDataHandler(dataHandler), mStream(stream)
{
}

SoundDataHandler* SoundHandler::dataHandler() const
{
    return mDataHandler.data();
}

HddCachableCacheHandler* SoundHandler::getCacheHandler() const
{
    return mDataHandler ? &mDataHandler->getCacheHandler() : nullptr;
}

std::shared_ptr<Samples> SoundHandler::getSamplesForSecond(const int second) const
{
    return mDataHandler ? mDataHandler->getSamplesForSecond(second) : nullptr;
}

SoundReaderForMerger* SoundHandler::getSecondReader(const int second) const
{
    return mDataHandler ? mDataHandler->getSecondReader(second) : nullptr;
}

SoundReaderForMerger* SoundHandler::addSecondReader(const int second)
{
    if (!mDataHandler || !mStream)
        return nullptr;
    // reads ahead into the seconds after it that nobody has or reads yet, within the file
    const int last = int(std::ceil(mStream->durationSec)) - 1;
    // The asked second is always part of the run, and the run stops at the first second already
    // cached or being read. In a file of 10.4 seconds the last second is 10, so a run from 9
    // covers at most 9 and 10.
    int count = 1;
    while (count < sReadAhead && second + count <= last &&
           !mDataHandler->hasOrReadsSecond(second + count))
        count++;
    const auto reader = StdSelfRef::sCreate<SoundReaderForMerger>(this, mStream, second, count);
    // Entered under every second of the run, so that a request for a later one finds this reader
    // instead of starting another.
    for (int i = 0; i < count; i++)
        mDataHandler->addSecondReader(second + i, reader);
    // one stream decodes one run at a time
    const auto previous = mStream->lastReader.lock();
    // Waiting on the run before it keeps two tasks from using the stream's decoder at once; a
    // reader that is gone or canceled is not waited for.
    if (previous && !previous->isCanceled())
        previous->addDependent(reader.get());
    mStream->lastReader = reader;
    reader->queTask();
    return reader.get();
}

void SoundHandler::secondReaderFinished(const int second, const std::shared_ptr<Samples>& samples,
                                        const SoundReader* const reader)
{
    if (mDataHandler)
        mDataHandler->secondReaderFinished(second, samples, reader);
}

void SoundHandler::secondReaderCanceled(const int second, const SoundReader* const reader)
{
    if (mDataHandler)
        mDataHandler->removeSecondReader(second, reader);
}
