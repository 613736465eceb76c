/*
 * Extends the visibility range with a second range, whose ends subclasses supply as relative
 * frames and from which the absolute frames and the length are derived.
 */
#ifndef ANIMATIONRECT_H
#define ANIMATIONRECT_H

#include "durationrectangle.h"

// A visibility range that also shows the frame range of its media source.
class AnimationRect : public DurationRectangle
{
    Q_OBJECT
public:
    explicit AnimationRect(Property& owner);

    bool hasAnimationFrameRange() const override { return true; }
    void draw(QPainter* p, const QRect& rowRect, double fps, double pixelsPerFrame,
              const iValueRange& absFrameRange) override;

    // Both ends belong to the range: a length of 1 means that min and max are equal.
    virtual void setMinAnimRelFrame(int frame) = 0;
    virtual void setMaxAnimRelFrame(int frame) = 0;
    virtual int getMinAnimRelFrame() const = 0;
    virtual int getMaxAnimRelFrame() const = 0;

    int getMinAnimAbsFrame() const;
    int getMaxAnimAbsFrame() const;
    void setAnimationFrameDuration(int frames);
    int getAnimationFrameDuration() const;
};

#endif // ANIMATIONRECT_H
