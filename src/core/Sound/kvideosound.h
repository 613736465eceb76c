#ifndef KVIDEOSOUND_H
#define KVIDEOSOUND_H

#include "ksoundobjectbase.h"

// The sound track of a video box: a child property sharing the box's rectangle. The box
// gives it its data, stretch, enabled state and place in the scene's composition.
class kVideoSound : public kSoundObjectBase
{
    Q_OBJECT
public:
    explicit kVideoSound(const qsptr<FixedLenAnimationRect>& durRect);

    QMimeData* SWT_createMimeData() override { return nullptr; }
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    // the box's shift reaches the track as inherited shift; counting the rectangle's again
    // would place it twice as late
    int prp_getRelFrameShift() const override { return 0; }
    // the box sizes the shared rectangle
    void updateDurationRectLength() override {}

    // the enabled state came from a project, not from the box
    bool enabledFromRecord() const { return mEnabledFromRecord; }

protected:
    // only a file with sound puts the track in the scene's mix
    bool wantsComposition() const override { return getSoundHandler() != nullptr; }

private:
    bool mEnabledFromRecord = false;
};

#endif // KVIDEOSOUND_H
