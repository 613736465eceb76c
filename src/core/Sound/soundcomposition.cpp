/*
 * Mixes a scene's sound in whole seconds and hands it out as a sequential device. scheduleSecond
 * gathers the blocks and pending readers of the visible sounds into a SoundMerger, secondFinished
 * caches the result, and readData copies from that cache at mSamplePosition. A change of sounds,
 * frame rate or settings drops the seconds it touches and marks those still being mixed as stale,
 * so that their results are thrown away. Reading does not start a mix: a second has to be
 * scheduled and finished first, or the read comes back short.
 */
#include "soundcomposition.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/soundcachecontainer.h"
#include "canvas.h"
#include "ksound.h"
#include "soundmerger.h"
#include "soundreader.h"

#include <climits>
#include <cmath>
#include <cstring>

SoundComposition::SoundComposition(Canvas* const scene)
    : mSettings(kSoundSettings::sData()), mScene(scene)
{
    if (kSoundSettings::sInstance)
        connect(kSoundSettings::sInstance, &kSoundSettings::settingsChanged, this,
                &SoundComposition::settingsChanged);
    // positions in samples follow the frame rate
    if (scene)
        connect(scene, &Canvas::fpsChanged, this, [this]() { dropSeconds(INT_MIN, INT_MAX); });
}

SoundComposition::~SoundComposition()
{
    // The use range refers to containers of the cache, so it lets go of them before they are
    // cleared.
    mUseRange.clearRange();
    mMixedSeconds.clearContainers();
}

qreal SoundComposition::fps() const
{
    // Without a scene a frame counts as a second, which keeps the divisions by the rate valid.
    return mScene ? mScene->getFps() : 1;
}

void SoundComposition::settingsChanged()
{
    mSettings = kSoundSettings::sData();
    dropSeconds(INT_MIN, INT_MAX);
}

void SoundComposition::dropSeconds(const int first, const int last)
{
    // A second being mixed is not in the cache yet, so it cannot be dropped there; the mark makes
    // secondFinished discard its block.
    for (const int second : mSecondsBeingMixed) {
        if (second >= first && second <= last)
            mStaleMixes.insert(second);
    }
    auto& map = mMixedSeconds.containers();
    // Collected first, since taking a container out changes the map the loop walks.
    QList<HddCachableRangeCont*> dropped;
    for (auto it = mMixedSeconds.lowerBound(first); it != map.end(); ++it) {
        if (it->first.min > last)
            break;
        dropped << it->second.get();
    }
    for (const auto cont : dropped) {
        mUseRange.removeIfInRange(cont);
        mMixedSeconds.takeContainer(cont);
    }
}

bool SoundComposition::inFormat(const Samples& samples) const
{
    return samples.format() == mSettings.sampleFormat &&
           samples.sampleRate() == mSettings.sampleRate &&
           samples.channelLayout() == mSettings.channelLayout;
}

void SoundComposition::addSound(const QSharedPointer<kSound>& sound)
{
    // The connection context sits at the same index as its sound, and removeSound relies on that
    // to take out both.
    const auto conns = std::make_shared<ConnContext>();
    mSoundConnections.append(conns);
    mSceneSounds.append(sound);
    *conns << connect(sound.get(), &Property::prp_absFrameRangeChanged, this,
                      [this](const iValueRange& range) { frameRangeChanged(range); });
    frameRangeChanged(sound->prp_absInfluenceRange());
}

void SoundComposition::removeSound(const QSharedPointer<kSound>& sound)
{
    for (int i = 0; i < mSceneSounds.count(); i++) {
        if (mSceneSounds.at(i) != sound)
            continue;
        mSoundConnections.removeAt(i);
        mSceneSounds.removeAt(i);
        break;
    }
    // Dropped after the sound has left the list, so that a new mix of these seconds is made
    // without it.
    frameRangeChanged(sound->prp_absInfluenceRange());
}

void SoundComposition::frameRangeChanged(const iValueRange& frames)
{
    const qreal rate = fps();
    // Rounded outwards, so that partly covered seconds go too: at 25 fps, frames 30 to 60 give 1.2
    // and 2.4, and seconds 1 to 3 are dropped. An open end becomes a huge number that is then
    // clamped to the int limits.
    const double lo = frames.min == iValueRange::EMIN ? -1e12 : std::floor(frames.min / rate);
    const double hi = frames.max == iValueRange::EMAX ? 1e12 : std::ceil(frames.max / rate);
    dropSeconds(int(qBound(double(INT_MIN), lo, double(INT_MAX))),
                int(qBound(double(INT_MIN), hi, double(INT_MAX))));
}

SoundMerger* SoundComposition::scheduleFrame(const int frame)
{
    return scheduleSecond(int(std::floor(frame / fps())));
}

void SoundComposition::scheduleFrameRange(const iValueRange& frames)
{
    const int first = int(std::floor((frames.min + 1) / fps()));
    const int last = int(std::floor((frames.max + 1) / fps()));
    for (int s = first; s <= last; s++)
        scheduleSecond(s);
}

SoundMerger* SoundComposition::scheduleSecond(const int second)
{
    if (mSceneSounds.isEmpty())
        return nullptr;
    if (mSecondsBeingMixed.contains(second))
        return nullptr;
    if (const auto cont =
            static_cast<SoundCacheContainer*>(mMixedSeconds.getContainerAtFrame(second))) {
        // A block in memory needs no work, and one in a temporary file only has to be loaded back;
        // neither needs a task.
        if (cont->storesDataInMemory() || cont->scheduleLoadFromTmpFile())
            return nullptr;
        // nothing left to load back: mix it again
        mUseRange.removeIfInRange(cont);
        mMixedSeconds.takeContainer(cont);
    }
    // Entered before the task is queued, so that a second request for the same second does not mix
    // it twice; secondFinished takes it out.
    mSecondsBeingMixed.append(second);
    const qint64 rate = mSettings.sampleRate;
    // Both ends are inclusive: at 48000 samples a second, second 2 covers samples 96000 to 143999.
    const iValueRange range{int(second * rate), int((second + 1) * rate - 1)};
    const auto task = StdSelfRef::sCreate<SoundMerger>(second, range, this);
    for (const auto& sound : mSceneSounds) {
        if (!sound->isVisible() || !sound->absSecondRange().inRange(second))
            continue;
        // One second of the scene can take in several of the sound's own seconds. Each adds its
        // cached block or, failing that, the reader under way; with neither, nothing is added for
        // it.
        const iValueRange src = sound->absSecondToRelSeconds(second);
        if (!src.isValid())
            continue;
        SingleSoundData placed;
        sound->placement(placed);
        for (int k = src.min; k <= src.max; k++) {
            if (const auto block = sound->getSamplesForSecond(k)) {
                SingleSoundData data = placed;
                // blocks are not changed once made: the mix reads the cached one
                data.samples = block;
                task->addSoundToMerge(std::move(data));
            } else if (const auto reader = sound->getSecondReader(k)) {
                // The mix has to wait for the reader, whose block does not exist yet; the
                // placement is handed over now, to be used with the block once it is read.
                reader->addDependent(task.get());
                reader->addSingleSound(task.get(), k, sound.get(), placed);
            }
        }
    }
    // Queued last, when the sounds and the readers it depends on have all been added.
    task->queTask();
    return task.get();
}

void SoundComposition::secondFinished(const int second, const std::shared_ptr<Samples>& samples)
{
    // Taken out whatever the outcome, or scheduleSecond would refuse this second from then on. The
    // stale mark is tested first below, so that it is used up even when the block is null.
    mSecondsBeingMixed.removeOne(second);
    // a second dropped while it was mixed, or mixed in an older format, is mixed again
    if (mStaleMixes.remove(second) || !samples || !inFormat(*samples))
        return;
    const auto cont = StdSelfRef::sCreate<SoundCacheContainer>(samples, iValueRange{second, second},
                                                               &mMixedSeconds);
    // Only a container the cache accepted may enter the use range.
    if (mMixedSeconds.addContainer(cont))
        mUseRange.addIfInRange(cont.get());
}

std::shared_ptr<Samples> SoundComposition::mixedSecond(const int second) const
{
    const auto cont = static_cast<SoundCacheContainer*>(mMixedSeconds.getContainerAtFrame(second));
    if (!cont || !cont->storesDataInMemory())
        return nullptr;
    return cont->getSamples();
}

qint64 SoundComposition::samplePositionOf(const int frame) const
{
    // Rounded to the nearest sample: at 44100 samples a second and 24 fps, frame 1 starts at
    // 1837.5, which becomes 1838.
    return qint64(std::floor(frame * double(mSettings.sampleRate) / fps() + 0.5));
}

void SoundComposition::start(const int frame)
{
    mSamplePosition = samplePositionOf(frame);
    if (isOpen())
        close();
    // unbuffered: a read takes only what is asked, so the position stays exact
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void SoundComposition::stop()
{
    close();
    clearUseRange();
}

void SoundComposition::setMinFrameUseRange(const int frame)
{
    const int s = int(std::floor(frame / fps()));
    // Shrinks the range to this one second, so the minimum has to be set before the maximum.
    mUseRange.replaceRange({s, s});
}

void SoundComposition::setMaxFrameUseRange(const int frame)
{
    mUseRange.setRangeMax(int(std::floor(frame / fps())));
}

void SoundComposition::clearUseRange()
{
    mUseRange.clearRange();
}

qint64 SoundComposition::readData(char* const data, const qint64 maxSize)
{
    // the device hands out one interleaved buffer; a planar format has none to give
    if (maxSize < 1 || mSettings.planar())
        return 0;
    const qint64 fb = mSettings.bytesPerSampleFrame();
    if (fb < 1)
        return 0;
    // Only whole sample frames are copied: at 8 bytes each, a request for 100 bytes gives at most
    // 12 frames, or 96 bytes.
    const qint64 n = maxSize / fb;
    const qint64 end = mSamplePosition + n - 1;
    const qint64 rate = mSettings.sampleRate;
    qint64 copied = 0;
    while (mSamplePosition <= end) {
        // Rounds down for negative positions too, where plain division would round towards zero:
        // at a rate of 48000, position -1 belongs to second -1, not 0.
        const qint64 s =
            mSamplePosition >= 0 ? mSamplePosition / rate : -((-mSamplePosition + rate - 1) / rate);
        if (s < INT_MIN || s > INT_MAX)
            break;
        const auto cont =
            static_cast<SoundCacheContainer*>(mMixedSeconds.getContainerAtFrame(int(s)));
        // A second that is not mixed ends the read with what was copied so far. The position stays
        // at the gap, so the next read tries again from there.
        if (!cont)
            break;
        if (!cont->storesDataInMemory()) {
            // swapped out: bring it back for the next read
            cont->scheduleLoadFromTmpFile();
            break;
        }
        const auto& block = cont->getSamples();
        if (!block || !inFormat(*block) || block->sampleCount() == 0)
            break;
        const iValueRange& range = block->sampleRange();
        const qint64 lo = qMax(mSamplePosition, qint64(range.min));
        const qint64 hi = qMin(end, qint64(range.max));
        // With no overlap the position would not move, and the loop would not end.
        if (hi < lo)
            break;
        const qint64 bytes = (hi - lo + 1) * fb;
        // Interleaved samples lie in the first plane alone. The offset counts from the block's
        // start: position 50000 in a block from 48000 begins 2000 sample frames in.
        std::memcpy(data + copied, block->data()[0] + (lo - range.min) * fb, size_t(bytes));
        copied += bytes;
        mSamplePosition += hi - lo + 1;
    }
    return copied;
}

qint64 SoundComposition::writeData(const char* const data, const qint64 maxSize)
{
    // The bytes are reported as taken but go nowhere; start opens the device for reading only.
    Q_UNUSED(data)
    return maxSize;
}
