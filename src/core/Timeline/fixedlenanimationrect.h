#ifndef FIXEDLENANIMATIONRECT_H
#define FIXEDLENANIMATIONRECT_H

#include "animationrect.h"

// The frame range of a media source. Bound, the visibility range stays inside it.
class FixedLenAnimationRect : public AnimationRect
{
    Q_OBJECT
public:
    FixedLenAnimationRect(Property& owner, bool bound);

    void setMinAnimRelFrame(int frame) override;
    void setMaxAnimRelFrame(int frame) override;
    int getMinAnimRelFrame() const override { return mMinAnimationFrame; }
    int getMaxAnimRelFrame() const override { return mMaxAnimationFrame; }

    void writeDurationRectangle(kWriteStream& dst) override;
    void readDurationRectangle(kReadStream& src) override;
    void writeDurationRectangleXKL(QDomElement& ele) const override;
    void readDurationRectangleXKL(const QDomElement& ele) override;

    void bindToAnimationFrameRange();
    bool isBound() const { return mBoundToAnimation; }
    // whether a source, or a file, ever gave the animation range its end
    bool animationEndSet() const { return mSetMaxFrameAtLeastOnce; }

private:
    const bool mBoundToAnimation;
    bool mSetMaxFrameAtLeastOnce = false;
    int mMinAnimationFrame = 0;
    int mMaxAnimationFrame = 0;
};

#endif // FIXEDLENANIMATIONRECT_H
