/*
 * Drives the subclass's visitNext() across the visible frames and gathers parallel lists of key
 * times, picture ids and extra values, which finish() hands over for the element in one go.
 * Recording a picture ends the step with one subtask, the picture's load or an empty task, so
 * pictures enter the lists in the order of the walk. The walk cancels itself once the source or
 * the exporter is gone.
 */
#include "svgswitchsaver.h"

#include "Private/Tasks/ktask.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

#include <QImage>

// mSpan is the distance from the first exported frame to the last: 0 to 100 gives 100, a single
// frame 0, an empty range -1. save() divides only by a positive span.
SvgSwitchSaver::SvgSwitchSaver(const QString& name, SvgExporter& exporter,
                               const QDomElement& element, const iValueRange& exportRange,
                               const iValueRange& visibleRange, const int start)
    : ComplexTask(visibleRange.max, name), mExporter(&exporter), mElement(element),
      mExportRange(exportRange), mVisibleRange(visibleRange),
      mSpan(qMax(exporter.absRange().max - exporter.absRange().min + 1, 0) - 1), mFrame(start)
{
}

void SvgSwitchSaver::nextStep()
{
    if (!sourceAlive() || !mExporter)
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
        const int visited = mFrame;
        if (visitNext())
            return;
        // a visit that leaves the walk where it was would repeat forever on the GUI thread
        if (mFrame <= visited) {
            Q_ASSERT(false);
            mFrame = mVisibleRange.max;
        }
    }
}

void SvgSwitchSaver::record(kTask* const load, const std::function<QImage()>& take, const int frame,
                            const QString& id, const QStringList& extra)
{
    if (!load) {
        save(take(), frame, id, extra);
        addEmptyTask();
        return;
    }
    // The load may outlast this saver, so the callback holds it weakly and checks it again when it
    // runs.
    const QPointer<SvgSwitchSaver> self = this;
    load->addDependent({[self, take, frame, id, extra]() {
                            if (self && self->sourceAlive() && self->mExporter)
                                self->save(take(), frame, id, extra);
                        },
                        nullptr});
    addTask(load->ref<kTask>());
}

void SvgSwitchSaver::save(const QImage& image, const int frame, const QString& id,
                          const QStringList& extra)
{
    // Leaving before the key time is added keeps mKeyTimes and mHrefs equally long.
    if (image.isNull())
        return;
    // With mExportRange.min at 10 and a span of 50, frame 35 gets 25 / 50 = 0.5; mSpan is a
    // double, so the fraction survives.
    mKeyTimes << SvgExportHelpers::timeText(mSpan > 0 ? (frame - mExportRange.min) / mSpan : 0);
    SvgExportHelpers::defImageOnce(*mExporter, image, id);
    mHrefs << "#" + id;
    // mExtras is grouped by attribute, not by picture: value i of each picture goes to list i.
    for (int i = 0; i < extra.count(); i++) {
        if (mExtras.count() <= i)
            mExtras << QStringList();
        mExtras[i] << extra.at(i);
    }
}

QList<QPair<QString, QStringList>> SvgSwitchSaver::attributes() const
{
    return {{"href", mHrefs}};
}

void SvgSwitchSaver::finish()
{
    if (mExporter)
        SvgExportHelpers::assignSwitches(*mExporter, mElement, mKeyTimes, attributes(), discrete());
}
