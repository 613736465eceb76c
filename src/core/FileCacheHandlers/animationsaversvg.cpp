#include "animationsaversvg.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "Private/Tasks/ktask.h"
#include "animationframehandler.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

AnimationSaverSVG::AnimationSaverSVG(AnimationFrameHandler* const source, SvgExporter& exporter,
                                     const QDomElement& element, const iValueRange& exportRange,
                                     const iValueRange& visibleRange,
                                     const std::function<int(int)>& sourceFrame)
    : ComplexTask(visibleRange.max, "SVG Paint Object"), mSource(source), mExporter(&exporter),
      mElement(element), mExportRange(exportRange), mVisibleRange(visibleRange),
      mSourceFrame(sourceFrame),
      mSpan(qMax(exporter.absRange().max - exporter.absRange().min + 1, 0) - 1),
      mFrame(visibleRange.min - 1)
{
}

void AnimationSaverSVG::nextStep()
{
    if (!mSource || !mExporter)
        return cancel();
    while (!done()) {
        // the last visible frame is handled before the value reaches the end, and the
        // element is complete before anything waiting for the saver goes on
        if (mFrame >= mVisibleRange.max) {
            finish();
            setValue(mFrame);
            return;
        }
        setValue(mFrame);
        mFrame++;
        const int index = mSourceFrame(mFrame);
        if (index == mShown)
            continue;
        mShown = index;
        if (!addFrame(index, mFrame))
            addEmptyTask(); // the next frame after the tasks queued so far
        return;
    }
}

bool AnimationSaverSVG::addFrame(const int index, const int frame)
{
    const QString id = SvgExportHelpers::ptrToStr(mSource.data()) + QString::number(index);
    kTask* const load = mSource->scheduleFrameLoad(index);
    if (!load) {
        takeFrame(index, frame, id);
        return false;
    }
    const QPointer<AnimationSaverSVG> self = this;
    load->addDependent({[self, index, frame, id]() {
                            if (self && self->mSource && self->mExporter)
                                self->takeFrame(index, frame, id);
                        },
                        nullptr});
    addTask(load->ref<kTask>());
    return true;
}

void AnimationSaverSVG::takeFrame(const int index, const int frame, const QString& id)
{
    ImageCacheContainer* const container = mSource->getFrameAtOrBeforeFrame(index);
    if (!container || !container->storesDataInMemory())
        return;
    mKeyTimes << SvgExportHelpers::timeText(mSpan > 0 ? (frame - mExportRange.min) / mSpan : 0);
    SvgExportHelpers::defImageOnce(*mExporter, container->getImage(), id);
    mHrefs << "#" + id;
}

void AnimationSaverSVG::finish()
{
    if (mExporter)
        SvgExportHelpers::assignSwitches(*mExporter, mElement, mKeyTimes, {{"href", mHrefs}}, {});
}

kTaskBase* AnimationFrameHandler::saveAnimationSVG(SvgExporter& exporter, QDomElement& element,
                                                   const iValueRange& exportRange,
                                                   const iValueRange& visibleRange,
                                                   const std::function<int(int)>& sourceFrame)
{
    return SvgExportHelpers::startSaver(QSharedPointer<ComplexTask>(
        new AnimationSaverSVG(this, exporter, element, exportRange, visibleRange, sourceFrame),
        &QObject::deleteLater));
}
