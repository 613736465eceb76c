#ifndef ANIMATIONFRAMEHANDLER_H
#define ANIMATIONFRAMEHANDLER_H

#include "smartPointers/selfref.h"

#include <functional>

class ImageCacheContainer;
class QDomElement;
class SvgExporter;
class kTask;
class kTaskBase;
struct iValueRange;

// The frames of an animation box's source (a video, a folder of images), as the box
// sees them: frame indices from 0 to the frame count - 1. GUI thread only.
class AnimationFrameHandler : public SelfRef
{
    Q_OBJECT
public:
    AnimationFrameHandler() = default;

    // the container of the frame, whose image may be in a temporary file; null when none
    virtual ImageCacheContainer* getFrameAtFrame(int frame) = 0;
    // what to show while the frame is not ready: the nearest container at or before it
    virtual ImageCacheContainer* getFrameAtOrBeforeFrame(int frame) = 0;
    // the queued task that makes the frame available; null when nothing needs loading
    virtual kTask* scheduleFrameLoad(int frame) = 0;
    virtual int getFrameCount() const = 0;
    virtual void reload() = 0;

    // Fills the box's "use" element with the frames it shows over the visible range
    // (relative frames; sourceFrame maps one to the source frame shown). Returns the
    // task to wait for, or null when the element is complete.
    kTaskBase* saveAnimationSVG(SvgExporter& exporter, QDomElement& element,
                                const iValueRange& exportRange, const iValueRange& visibleRange,
                                const std::function<int(int relFrame)>& sourceFrame);
};

#endif // ANIMATIONFRAMEHANDLER_H
