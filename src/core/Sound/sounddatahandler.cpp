/*
 * Keeps the decoded seconds of a file and tracks the readers still producing more. addSecondReader
 * records a reader under a second, getSecondReader lets others find it, and secondReaderFinished
 * caches the block and forgets the entry. Blocks are checked against the current global format
 * both when filed and when handed out, because a reader can outlast a settings change that emptied
 * the cache.
 */
#include "sounddatahandler.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/soundcachecontainer.h"
#include "ksoundsettings.h"
#include "soundreader.h"

namespace {

bool inGlobalFormat(const Samples& samples)
{
    const kSoundSettingsData& now = kSoundSettings::sData();
    return samples.format() == now.sampleFormat && samples.sampleRate() == now.sampleRate &&
           samples.channelLayout() == now.channelLayout;
}

} // namespace

SoundDataHandler::SoundDataHandler()
{
    if (kSoundSettings::sInstance)
        connect(kSoundSettings::sInstance, &kSoundSettings::settingsChanged, this,
                &SoundDataHandler::clearCache);
}

SoundDataHandler::~SoundDataHandler()
{
    mUsedRange.clearRange();
    mSecondsCache.clearContainers();
}

std::shared_ptr<AudioStreamsData> SoundDataHandler::takeSpareStream()
{
    // The stream is given away once; later callers get null and have to open their own.
    auto stream = std::move(mSpareStream);
    mSpareStream.reset();
    return stream;
}

void SoundDataHandler::clearCache()
{
    mUsedRange.clearRange();
    mSecondsCache.clearContainers();
}

std::shared_ptr<Samples> SoundDataHandler::getSamplesForSecond(const int second)
{
    const auto cont = static_cast<SoundCacheContainer*>(mSecondsCache.getContainerAtFrame(second));
    if (!cont)
        return nullptr;
    const auto& samples = cont->getSamples();
    if (cont->storesDataInMemory() && samples && inGlobalFormat(*samples))
        return samples;
    // reading the second again is as quick as loading it back, and never silent
    mUsedRange.removeIfInRange(cont);
    mSecondsCache.takeContainer(cont);
    return nullptr;
}

SoundReaderForMerger* SoundDataHandler::getSecondReader(const int second) const
{
    // The two lists run in parallel: the reader at an index is the one for the second at that
    // index.
    const int index = mSecondsBeingRead.indexOf(second);
    return index < 0 ? nullptr : mSecondReaders.at(index).get();
}

bool SoundDataHandler::hasOrReadsSecond(const int second) const
{
    return mSecondsBeingRead.contains(second) || mSecondsCache.getContainerAtFrame(second);
}

void SoundDataHandler::addSecondReader(const int second,
                                       const std::shared_ptr<SoundReaderForMerger>& reader)
{
    // A reader that covers several seconds is entered once for each, so the same pointer may
    // appear repeatedly.
    mSecondsBeingRead.append(second);
    mSecondReaders.append(reader);
}

void SoundDataHandler::secondReaderFinished(const int second,
                                            const std::shared_ptr<Samples>& samples,
                                            const SoundReader* const reader)
{
    // a block made before the format changed is of no use now
    if (samples && inGlobalFormat(*samples) && samples->sampleRange().isValid()) {
        const auto cont = StdSelfRef::sCreate<SoundCacheContainer>(
            samples, iValueRange{second, second}, &mSecondsCache);
        if (mSecondsCache.addContainer(cont))
            mUsedRange.addIfInRange(cont.get());
    }
    // Done for a null or outdated block too, or the second would count as being read for good and
    // not be read again.
    removeSecondReader(second, reader);
}

void SoundDataHandler::removeSecondReader(const int second, const SoundReader* const reader)
{
    for (int i = 0; i < mSecondReaders.count(); i++) {
        // Both must match: a reader of several seconds keeps its other entries, and a different
        // reader of the same second stays.
        if (static_cast<const SoundReader*>(mSecondReaders.at(i).get()) != reader ||
            mSecondsBeingRead.at(i) != second)
            continue;
        // the list may hold the last reference to the reader, which is still running its hook
        const auto keep = mSecondReaders.takeAt(i);
        mSecondsBeingRead.removeAt(i);
        return;
    }
}
