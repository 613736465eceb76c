#include "fixedlenanimationrect.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QDomElement>

FixedLenAnimationRect::FixedLenAnimationRect(Property& owner, bool bound)
    : AnimationRect(owner), mBoundToAnimation(bound)
{
}

void FixedLenAnimationRect::setMinAnimRelFrame(int frame)
{
    mMinAnimationFrame = frame;
    if (mBoundToAnimation)
        bindToAnimationFrameRange();
}

void FixedLenAnimationRect::setMaxAnimRelFrame(int frame)
{
    // an end left at the source's end follows it; one moved inward stays
    const bool follow = !mSetMaxFrameAtLeastOnce || getMaxRelFrame() == mMaxAnimationFrame;
    if (!mSetMaxFrameAtLeastOnce) {
        mSetMaxFrameAtLeastOnce = true;
        getMinFrame().setClampMax(frame);
    }
    mMaxAnimationFrame = frame;
    // a bound end may not pass the old source end until the clamp moves with it
    if (mBoundToAnimation)
        getMaxFrame().setClampMax(frame);
    if (follow)
        setMaxRelFrame(frame);
    if (mBoundToAnimation)
        bindToAnimationFrameRange();
}

void FixedLenAnimationRect::bindToAnimationFrameRange()
{
    // the clamps first: one left from an earlier source range would hold an end
    // back from the new one
    getMinFrame().setClampMin(mMinAnimationFrame);
    if (getMinRelFrame() < mMinAnimationFrame || getMinRelFrame() >= mMaxAnimationFrame)
        setMinRelFrame(mMinAnimationFrame);
    getMaxFrame().setClampMax(mMaxAnimationFrame);
    if (getMaxRelFrame() > mMaxAnimationFrame || getMaxRelFrame() <= mMinAnimationFrame)
        setMaxRelFrame(mMaxAnimationFrame);
}

void FixedLenAnimationRect::writeDurationRectangle(kWriteStream& dst)
{
    dst << mBoundToAnimation << mSetMaxFrameAtLeastOnce << mMinAnimationFrame << mMaxAnimationFrame;
    AnimationRect::writeDurationRectangle(dst);
}

void FixedLenAnimationRect::readDurationRectangle(kReadStream& src)
{
    // the object keeps the binding it was made with
    bool bound;
    src >> bound >> mSetMaxFrameAtLeastOnce >> mMinAnimationFrame >> mMaxAnimationFrame;
    sCheckedFrame(mMinAnimationFrame);
    sCheckedFrame(mMaxAnimationFrame);
    AnimationRect::readDurationRectangle(src);
}

void FixedLenAnimationRect::writeDurationRectangleXKL(QDomElement& ele) const
{
    AnimationRect::writeDurationRectangleXKL(ele);
    ele.setAttribute("animFrameRange",
                     QString("%1 %2").arg(mMinAnimationFrame).arg(mMaxAnimationFrame));
    ele.setAttribute("maxFrameSet", mSetMaxFrameAtLeastOnce ? "true" : "false");
}

void FixedLenAnimationRect::readDurationRectangleXKL(const QDomElement& ele)
{
    AnimationRect::readDurationRectangleXKL(ele);
    sReadRange(ele.attribute("animFrameRange"), mMinAnimationFrame, mMaxAnimationFrame);
    mSetMaxFrameAtLeastOnce = ele.attribute("maxFrameSet") == "true";
}
