#ifndef INTERNALLINKBOX_H
#define INTERNALLINKBOX_H

#include "internallinkboxbase.h"

class BoxTargetProperty;
class kSoundLink;

// A link to a single box: the target fills the render data, then the link sets
// its own transform, opacity and effects on top.
class InternalLinkBox : public InternalLinkBoxBase<BoundingBox>
{
    Q_OBJECT
public:
    InternalLinkBox(BoundingBox* target, bool innerLink);
    ~InternalLinkBox() override;

    InternalLinkBox* toInternalLinkBox() override { return this; }
    BoxTargetProperty* getBoxTargetProperty() const { return mBoxTarget.get(); }
    // while the target is a video: its sound, played at the link's place
    kSoundLink* getSoundLink() const { return mSoundLink.get(); }

    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;

private:
    // reached through the "link target" property only
    void setLinkTarget(BoundingBox* target);
    void releaseSoundLink();

    const qsptr<BoxTargetProperty> mBoxTarget;
    qsptr<kSoundLink> mSoundLink;
};

#endif // INTERNALLINKBOX_H
