#ifndef KSOUNDOBJECTBASE_H
#define KSOUNDOBJECTBASE_H

#include "ksound.h"

class FixedLenAnimationRect;
class HddCachableCacheHandler;
class QrealAnimator;
class SoundDataHandler;
class SoundHandler;

// A sound with data of its own: a volume in percent, a stretch, and a handler of the
// decoded data of its file. Hidden means disabled: it is not mixed.
class kSoundObjectBase : public kSound
{
    Q_OBJECT
protected:
    explicit kSoundObjectBase(const qsptr<FixedLenAnimationRect>& durRect);

public:
    ~kSoundObjectBase() override;

    double durationSeconds() const override;
    QrealSnapshot getVolumeSnap() const override;
    std::shared_ptr<Samples> getSamplesForSecond(int second) override;
    SoundReaderForMerger* getSecondReader(int second) override;
    double getStretch() const override { return mStretch; }
    QSharedPointer<kSound> createLink() override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    // null takes the data away; a file that cannot be opened throws and changes nothing
    void setSoundDataHandler(SoundDataHandler* dataHandler);
    void setStretch(double stretch);
    // the user's edit: one undo step
    void setStretchAction(double stretch);
    HddCachableCacheHandler* getCacheHandler() const;
    QrealAnimator* getVolumeAnimator() const { return mVolumeAnimator.get(); }
    SoundHandler* getSoundHandler() const { return mSoundHandler.get(); }

    virtual void updateDurationRectLength() = 0;

protected:
    FixedLenAnimationRect* durationRect() const { return mDurationRect.get(); }

private:
    double mStretch = 1;
    std::shared_ptr<SoundHandler> mSoundHandler;
    const qsptr<QrealAnimator> mVolumeAnimator;
    const qsptr<FixedLenAnimationRect> mDurationRect;
};

#endif // KSOUNDOBJECTBASE_H
