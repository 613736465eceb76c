#ifndef KSOUNDLINK_H
#define KSOUNDLINK_H

#include "ksound.h"

#include <QPointer>

// Another sound played at the link's own place in time. It follows the target's enabled
// state; once the target is gone it is silent.
class kSoundLink : public kSound
{
    Q_OBJECT
public:
    explicit kSoundLink(kSound* target);

    bool isLink() const override { return true; }
    int prp_getRelFrameShift() const override;
    iValueRange prp_relInfluenceRange() const override;

    double durationSeconds() const override;
    QrealSnapshot getVolumeSnap() const override;
    std::shared_ptr<Samples> getSamplesForSecond(int second) override;
    SoundReaderForMerger* getSecondReader(int second) override;
    double getStretch() const override;
    QSharedPointer<kSound> createLink() override;

    kSound* target() const { return mTarget.data(); }
    // a box whose own shift the link takes too: a link box that shows a video
    void setPlacement(kBoxOrSound* box) { mPlacement = box; }

private:
    const QPointer<kSound> mTarget;
    QPointer<kBoxOrSound> mPlacement;
};

#endif // KSOUNDLINK_H
