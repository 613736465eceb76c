/*
 * Draws the frame range of a media source beneath the visibility range, and converts its ends,
 * which subclasses supply as relative frames, to absolute ones through the owner.
 */
#include "animationrect.h"

#include "Animators/property.h"
#include "Private/ksettings.h"

#include <QPainter>

AnimationRect::AnimationRect(Property& owner) : DurationRectangle(owner) {}

void AnimationRect::draw(QPainter* p, const QRect& rowRect, double fps, double pixelsPerFrame,
                         const iValueRange& absFrameRange)
{
    int x1;
    int x2;
    if (sRangePixels(getMinAnimAbsFrame(), getMaxAnimAbsFrame(), pixelsPerFrame, absFrameRange, x1,
                     x2)) {
        const QColor color = kSettings::sInstance ? kSettings::sInstance->animationRangeColor
                                                  : QColor(255, 255, 255, 180);
        p->fillRect(QRect(QPoint(x1, rowRect.top() + 1), QPoint(x2, rowRect.bottom() - 1)), color);
    }
    // Drawn second so that the visibility range, its outline and its end lines lie over the source
    // range.
    DurationRectangle::draw(p, rowRect, fps, pixelsPerFrame, absFrameRange);
}

int AnimationRect::getMinAnimAbsFrame() const
{
    return getOwner().prp_relFrameToAbsFrame(getMinAnimRelFrame());
}

int AnimationRect::getMaxAnimAbsFrame() const
{
    return getOwner().prp_relFrameToAbsFrame(getMaxAnimRelFrame());
}

// Both ends count, so 5 frames from 10 end at 14; the first frame stays.
void AnimationRect::setAnimationFrameDuration(int frames)
{
    setMaxAnimRelFrame(getMinAnimRelFrame() + frames - 1);
}

int AnimationRect::getAnimationFrameDuration() const
{
    return getMaxAnimRelFrame() - getMinAnimRelFrame() + 1;
}
