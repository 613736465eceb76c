#include "soundhandler.h"

#include "Private/Tasks/ktask.h"
#include "audiostreamsdata.h"
#include "ksoundsettings.h"
#include "sounddatahandler.h"
#include "soundreader.h"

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
    const qint64 rate = kSoundSettings::sSampleRate();
    const iValueRange range{int(second * rate), int((second + 1) * rate - 1)};
    const auto reader = StdSelfRef::sCreate<SoundReaderForMerger>(this, mStream, second, range);
    mDataHandler->addSecondReader(second, reader);
    // one stream decodes one second at a time
    const auto previous = mStream->lastReader.lock();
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
