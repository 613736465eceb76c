/*
 * Gives a sound its own decoded data, volume and stretch, and serves seconds of samples and their
 * readers from that data. New data or a new stretch first updates the rectangle's length and then
 * announces the changed range, so listeners see the new length. Without data the duration is 0 and
 * no samples or readers are handed out.
 */
#include "ksoundobjectbase.h"

#include "Animators/qrealanimator.h"
#include "Timeline/fixedlenanimationrect.h"
#include "audiostreamsdata.h"
#include "canvas.h"
#include "ksoundlink.h"
#include "ksoundsettings.h"
#include "sounddatahandler.h"
#include "soundhandler.h"
#include "typemenu.h"

#include <cmath>

kSoundObjectBase::kSoundObjectBase(const qsptr<FixedLenAnimationRect>& durRect)
    : mVolumeAnimator(SelfRef::sCreate<QrealAnimator>(100, 0, 200, 1, "volume")),
      mDurationRect(durRect)
{
    // The rectangle is measured in frames, so its length depends on the frame rate of the scene
    // the sound arrives in.
    connect(this, &Property::prp_ancestorChanged, this, [this]() {
        if (getParentScene())
            updateDurationRectLength();
    });
    setDurationRectangle(durRect, true);
    durRect->setSoundCacheHandler(getCacheHandler());
    ca_addChild(mVolumeAnimator);
}

kSoundObjectBase::~kSoundObjectBase() = default;

double kSoundObjectBase::durationSeconds() const
{
    if (!mSoundHandler || !mSoundHandler->audioStreamsData())
        return 0;
    return mSoundHandler->audioStreamsData()->durationSec;
}

QrealSnapshot kSoundObjectBase::getVolumeSnap() const
{
    // The first factor converts frames to samples, 44100 / 25 = 1764 per frame; the second turns
    // percent into a gain, so 100 becomes 1 and the maximum of 200 becomes 2.
    return mVolumeAnimator->makeSnapshot(kSoundSettings::sSampleRate() / getCanvasFPS(), 0.01);
}

std::shared_ptr<Samples> kSoundObjectBase::getSamplesForSecond(const int second)
{
    return mSoundHandler ? mSoundHandler->getSamplesForSecond(second) : nullptr;
}

SoundReaderForMerger* kSoundObjectBase::getSecondReader(const int second)
{
    if (!mSoundHandler || !mSoundHandler->dataHandler())
        return nullptr;
    // A partly filled last second still counts: 2.3 s gives last = 2, so seconds 0 to 2 can be
    // read. A duration of 0 gives -1 and refuses every second.
    const int last = int(std::ceil(durationSeconds())) - 1;
    if (second < 0 || second > last)
        return nullptr;
    // A reader already there for this second is shared, so that one second is not read twice.
    if (const auto reader = mSoundHandler->getSecondReader(second))
        return reader;
    return mSoundHandler->addSecondReader(second);
}

QSharedPointer<kSound> kSoundObjectBase::createLink()
{
    return SelfRef::sCreate<kSoundLink>(this);
}

void kSoundObjectBase::setSoundDataHandler(SoundDataHandler* const dataHandler)
{
    if (dataHandler) {
        // opened first: a file that cannot be read leaves the sound as it was
        auto stream = dataHandler->takeSpareStream();
        if (!stream)
            stream = AudioStreamsData::sOpen(dataHandler->getFilePath());
        mSoundHandler = StdSelfRef::sCreate<SoundHandler>(dataHandler, stream);
    } else {
        mSoundHandler.reset();
    }
    // Comes after the swap, so the rectangle gets the cache of the new handler, or null when the
    // data was taken away.
    mDurationRect->setSoundCacheHandler(getCacheHandler());
    updateDurationRectLength();
    prp_afterWholeInfluenceRangeChanged();
    updateComposition();
}

void kSoundObjectBase::setStretch(const double stretch)
{
    mStretch = stretch;
    updateDurationRectLength();
    prp_afterWholeInfluenceRangeChanged();
}

void kSoundObjectBase::setStretchAction(const double stretch)
{
    stretchAction(mStretch, stretch, [this](const double value) { setStretch(value); });
}

HddCachableCacheHandler* kSoundObjectBase::getCacheHandler() const
{
    return mSoundHandler ? mSoundHandler->getCacheHandler() : nullptr;
}

void kSoundObjectBase::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    if (menu->hasActionsForType<kSoundObjectBase>())
        return;
    menu->addedActionsForType<kSoundObjectBase>();
    menu->addCheckableAction<kSoundObjectBase>(
        "Enabled", isVisible(), [](kSoundObjectBase* sound, bool on) { sound->setVisible(on); });
}
