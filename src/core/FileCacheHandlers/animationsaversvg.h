#ifndef ANIMATIONSAVERSVG_H
#define ANIMATIONSAVERSVG_H

#include "Private/Tasks/complextask.h"
#include "framerange.h"

#include <QDomElement>
#include <QPointer>
#include <QStringList>

#include <functional>

class AnimationFrameHandler;
class SvgExporter;

// Writes the frames an animation box shows into its SVG "use" element: one embedded image
// per source frame shown, and an "animate" of "href" that switches between them at the
// frames where the shown source frame changes. Steps one shown frame at a time and waits
// for frames that must be loaded first.
class AnimationSaverSVG : public ComplexTask
{
public:
    // sourceFrame gives the source frame the box shows at a relative frame
    AnimationSaverSVG(AnimationFrameHandler* source, SvgExporter& exporter,
                      const QDomElement& element, const iValueRange& exportRange,
                      const iValueRange& visibleRange,
                      const std::function<int(int relFrame)>& sourceFrame);

    void nextStep() override;

private:
    // true when it waits for the frame's load
    bool addFrame(int index, int frame);
    void takeFrame(int index, int frame, const QString& id);
    void finish();

    const QPointer<AnimationFrameHandler> mSource;
    // a canceled export may be gone before the saver's last step
    const QPointer<SvgExporter> mExporter;
    QDomElement mElement;
    const iValueRange mExportRange;
    const iValueRange mVisibleRange;
    const std::function<int(int)> mSourceFrame;
    const double mSpan;
    int mFrame;
    // the source frame shown at the last frame handled
    int mShown = -1;
    QStringList mHrefs;
    QStringList mKeyTimes;
};

#endif // ANIMATIONSAVERSVG_H
