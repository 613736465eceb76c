#ifndef KSOUND_H
#define KSOUND_H

#include "Animators/qrealsnapshot.h"
#include "Boxes/kboxorsound.h"

#include <QPointer>

#include <memory>

class Samples;
class SoundReaderForMerger;
struct SingleSoundData;

// A sound of the scene tree. It maps the scene's frames to its own source seconds and
// sample positions (sample frames at the global rate), and gives the scene's composition
// the decoded seconds it needs.
class kSound : public kBoxOrSound
{
    Q_OBJECT
protected:
    kSound();

public:
    kSound* tokSound() override { return this; }

    // seconds of source; 0 without data
    virtual double durationSeconds() const = 0;
    // the volume as a factor over the sound's own sample positions
    virtual QrealSnapshot getVolumeSnap() const = 0;
    // the cached block of a source second, else null; never starts a read
    virtual std::shared_ptr<Samples> getSamplesForSecond(int second) = 0;
    // the reader of a source second, found or made; null when it cannot be read
    virtual SoundReaderForMerger* getSecondReader(int second) = 0;
    // 1 plays as recorded, 2 takes twice as long, negative plays backwards
    virtual double getStretch() const = 0;
    virtual QSharedPointer<kSound> createLink() = 0;

    double getCanvasFPS() const;
    iValueRange relSampleRange() const;
    iValueRange absSampleRange() const;
    // The seconds of the scene its samples fall in: the last frame may end in the second
    // after the one it starts in.
    iValueRange absSecondRange() const;
    int getSampleShift() const;
    // The source seconds a scene second needs, within the seconds the source has; empty
    // when it needs none.
    iValueRange absSecondToRelSecondsAbsStretch(int absSecond) const;
    iValueRange absSecondToRelSeconds(int absSecond) const;
    // where this sound's blocks go in a mix, as things are now
    void placement(SingleSoundData& data) const;

    // joins the composition of its scene, or leaves it, as wantsComposition says now
    void updateComposition();
    Canvas* joinedScene() const;

protected:
    // a sound that is not to be mixed at all stays out of the composition
    virtual bool wantsComposition() const { return true; }

private:
    void leaveComposition();
    // the composition it joined, so that it leaves the same one
    QPointer<Canvas> mJoinedScene;
};

#endif // KSOUND_H
