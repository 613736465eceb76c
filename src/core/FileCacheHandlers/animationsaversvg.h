#ifndef ANIMATIONSAVERSVG_H
#define ANIMATIONSAVERSVG_H

#include "svgswitchsaver.h"

#include <functional>

class AnimationFrameHandler;

// Writes the frames an animation box shows into its SVG "use" element: one embedded image
// per source frame shown, switched at the frames where the shown source frame changes
// (stretch and remapping included).
class AnimationSaverSVG : public SvgSwitchSaver
{
public:
    // sourceFrame gives the source frame the box shows at a relative frame
    AnimationSaverSVG(AnimationFrameHandler* source, SvgExporter& exporter,
                      const QDomElement& element, const iValueRange& exportRange,
                      const iValueRange& visibleRange,
                      const std::function<int(int relFrame)>& sourceFrame);

protected:
    bool visitNext() override;
    bool sourceAlive() const override { return mSource; }

private:
    const QPointer<AnimationFrameHandler> mSource;
    const std::function<int(int)> mSourceFrame;
    // the source frame shown at the last frame handled
    int mShown = -1;
};

#endif // ANIMATIONSAVERSVG_H
