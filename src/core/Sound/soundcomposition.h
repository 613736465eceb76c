#ifndef SOUNDCOMPOSITION_H
#define SOUNDCOMPOSITION_H

#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/usedrange.h"
#include "conncontext.h"
#include "framerange.h"
#include "ksoundsettings.h"

#include <QIODevice>
#include <QList>
#include <QSet>
#include <QSharedPointer>

#include <memory>

class Canvas;
class Samples;
class SoundMerger;
class kSound;

// A scene's sound: mixed one second at a time by SoundMerger tasks, cached per second, and
// read as a device in the global audio format. GUI thread only.
class SoundComposition : public QIODevice
{
public:
    explicit SoundComposition(Canvas* scene);
    ~SoundComposition() override;

    bool isSequential() const override { return true; }

    void addSound(const QSharedPointer<kSound>& sound);
    void removeSound(const QSharedPointer<kSound>& sound);
    // drops the mixed seconds the frames touch
    void frameRangeChanged(const iValueRange& frames);

    // Each returns the mixing task it queued, or null when the second is mixed, being mixed,
    // or the scene has no sounds.
    SoundMerger* scheduleSecond(int second);
    SoundMerger* scheduleFrame(int frame);
    void scheduleFrameRange(const iValueRange& frames);
    // the result of a mix; null for one canceled or failed
    void secondFinished(int second, const std::shared_ptr<Samples>& samples);

    // where the frame's sound starts, in sample frames
    qint64 samplePositionOf(int frame) const;
    // opens the device for reading at the frame's sample position
    void start(int frame);
    void stop();

    void setMinFrameUseRange(int frame);
    void setMaxFrameUseRange(int frame);
    void clearUseRange();

    HddCachableCacheHandler& getCacheHandler() { return mMixedSeconds; }
    const kSoundSettingsData& settings() const { return mSettings; }
    qint64 samplePosition() const { return mSamplePosition; }
    const QList<QSharedPointer<kSound>>& sounds() const { return mSceneSounds; }
    const QList<int>& secondsBeingMixed() const { return mSecondsBeingMixed; }
    const UsedRange& useRange() const { return mUseRange; }
    // the cached block of a second, or null
    std::shared_ptr<Samples> mixedSecond(int second) const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void settingsChanged();
    void dropSeconds(int first, int last);
    bool inFormat(const Samples& samples) const;
    qreal fps() const;

    kSoundSettingsData mSettings;
    QList<int> mSecondsBeingMixed;
    // mixes whose second was dropped while they ran; their blocks are stale
    QSet<int> mStaleMixes;
    Canvas* const mScene;
    qint64 mSamplePosition = 0;
    QList<QSharedPointer<kSound>> mSceneSounds;
    QList<std::shared_ptr<ConnContext>> mSoundConnections;
    HddCachableCacheHandler mMixedSeconds;
    UsedRange mUseRange{&mMixedSeconds};
};

#endif // SOUNDCOMPOSITION_H
