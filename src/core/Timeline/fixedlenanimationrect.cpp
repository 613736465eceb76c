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
    if (mSetMaxFrameAtLeastOnce) {
        // an end left at the source's end follows it; one moved inward stays
        if (getMaxRelFrame() == mMaxAnimationFrame)
            setMaxRelFrame(frame);
    } else {
        mSetMaxFrameAtLeastOnce = true;
        setMaxRelFrame(frame);
        getMinFrame().setClampMax(frame);
    }
    mMaxAnimationFrame = frame;
    if (mBoundToAnimation)
        bindToAnimationFrameRange();
}

void FixedLenAnimationRect::bindToAnimationFrameRange()
{
    if (getMinRelFrame() < mMinAnimationFrame || getMinRelFrame() >= mMaxAnimationFrame)
        setMinRelFrame(mMinAnimationFrame);
    getMinFrame().setClampMin(mMinAnimationFrame);
    if (getMaxRelFrame() > mMaxAnimationFrame || getMaxRelFrame() <= mMinAnimationFrame)
        setMaxRelFrame(mMaxAnimationFrame);
    getMaxFrame().setClampMax(mMaxAnimationFrame);
}

void FixedLenAnimationRect::writeDurationRectangle(kWriteStream& dst)
{
    dst << mBoundToAnimation << mSetMaxFrameAtLeastOnce << mMinAnimationFrame
        << mMaxAnimationFrame;
    AnimationRect::writeDurationRectangle(dst);
}

void FixedLenAnimationRect::readDurationRectangle(kReadStream& src)
{
    // the object keeps the binding it was made with
    bool bound;
    src >> bound >> mSetMaxFrameAtLeastOnce >> mMinAnimationFrame >> mMaxAnimationFrame;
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
