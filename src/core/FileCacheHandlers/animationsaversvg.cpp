/*
 * Steps through the relative frames from the start of the visible range, maps them to source
 * frames and records an image load wherever the mapped frame changes. saveAnimationSVG builds the
 * saver and hands it to startSaver; after that visitNext moves one frame per call, and take
 * fetches the image for a recorded frame.
 */
#include "animationsaversvg.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "animationframehandler.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

AnimationSaverSVG::AnimationSaverSVG(AnimationFrameHandler* const source, SvgExporter& exporter,
                                     const QDomElement& element, const iValueRange& exportRange,
                                     const iValueRange& visibleRange,
                                     const std::function<int(int)>& sourceFrame)
    : SvgSwitchSaver("SVG Paint Object", exporter, element, exportRange, visibleRange,
                     visibleRange.min - 1),
      mSource(source), mSourceFrame(sourceFrame)
{
}

bool AnimationSaverSVG::visitNext()
{
    // The base is given visibleRange.min - 1 as its start, so stepping first makes
    // visibleRange.min the first frame looked at.
    setFrame(frame() + 1);
    const int index = mSourceFrame(frame());
    // Source frames 4, 4, 5 at relative frames 0, 1, 2 give records at 0 and 2 only.
    if (index == mShown)
        return false;
    mShown = index;
    const QPointer<AnimationFrameHandler> source = mSource;
    const auto take = [source, index]() {
        ImageCacheContainer* const container =
            source ? source->getFrameAtOrBeforeFrame(index) : nullptr;
        // A container whose image is not in memory gives a null image here.
        if (!container || !container->storesDataInMemory())
            return QImage();
        return container->getImage();
    };
    const QString id = exporter().defId("frame", mSource.data(), index);
    record(mSource->scheduleFrameLoad(index), take, frame(), id);
    return true;
}

kTaskBase* AnimationFrameHandler::saveAnimationSVG(SvgExporter& exporter, QDomElement& element,
                                                   const iValueRange& exportRange,
                                                   const iValueRange& visibleRange,
                                                   const std::function<int(int)>& sourceFrame)
{
    // deleteLater leaves the saver's destruction to the event loop once the last reference goes.
    return SvgExportHelpers::startSaver(QSharedPointer<ComplexTask>(
        new AnimationSaverSVG(this, exporter, element, exportRange, visibleRange, sourceFrame),
        &QObject::deleteLater));
}
