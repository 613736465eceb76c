#include "ksoundlink.h"

kSoundLink::kSoundLink(kSound* const target) : mTarget(target)
{
    if (!target)
        return;
    setVisible(target->isVisible());
    connect(target, &kBoxOrSound::visibilityChanged, this, &kBoxOrSound::setVisible);
    connect(target, &Property::prp_absFrameRangeChanged, this, [this](const iValueRange& range) {
        if (mTarget)
            prp_afterChangedRelRange(mTarget->prp_absRangeToRelRange(range), true);
    });
    // A target gone takes its sound with it: said once it has gone, as the box it went with
    // may still be on its way out and no frame shift may be read from it.
    connect(
        target, &QObject::destroyed, this, [this]() { prp_afterWholeInfluenceRangeChanged(); },
        Qt::QueuedConnection);
}

int kSoundLink::prp_getRelFrameShift() const
{
    const int own = mPlacement ? mPlacement->prp_getRelFrameShift() : 0;
    return own + (mTarget ? mTarget->prp_getRelFrameShift() : 0);
}

iValueRange kSoundLink::prp_relInfluenceRange() const
{
    return mTarget ? mTarget->prp_relInfluenceRange() : iValueRange{0, -1};
}

double kSoundLink::durationSeconds() const
{
    return mTarget ? mTarget->durationSeconds() : 0;
}

QrealSnapshot kSoundLink::getVolumeSnap() const
{
    return mTarget ? mTarget->getVolumeSnap() : QrealSnapshot();
}

std::shared_ptr<Samples> kSoundLink::getSamplesForSecond(const int second)
{
    return mTarget ? mTarget->getSamplesForSecond(second) : nullptr;
}

SoundReaderForMerger* kSoundLink::getSecondReader(const int second)
{
    return mTarget ? mTarget->getSecondReader(second) : nullptr;
}

double kSoundLink::getStretch() const
{
    return mTarget ? mTarget->getStretch() : 1;
}

QSharedPointer<kSound> kSoundLink::createLink()
{
    // a link of a link shows what the first shows
    return SelfRef::sCreate<kSoundLink>(mTarget.data());
}
