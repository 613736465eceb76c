/*
 * Writes at most one visible box in each step, so that a large container can be exported in
 * pieces. nextStep repeats writeNextBox until it returns true, which means the step is over: a box
 * was written, the end was reached or the export has stopped.
 */
#include "groupsaversvg.h"

#include "Private/Tasks/domeletask.h"
#include "containerbox.h"
#include "svgexporter.h"

GroupSaverSVG::GroupSaverSVG(const ContainerBox* group, SvgExporter& exporter,
                             const QDomElement& parent, const iValueRange& range)
    : ComplexTask(group->getContainedBoxesCount(), "SVG " + group->prp_getName()), mGroup(group),
      mExporter(&exporter), mParent(parent), mRange(range)
{
}

void GroupSaverSVG::nextStep()
{
    // a hidden box is passed over in the same step
    while (!writeNextBox()) {
        if (done())
            return;
    }
}

bool GroupSaverSVG::writeNextBox()
{
    if (!mGroup || !mExporter || mExporter->done()) {
        cancel();
        return true;
    }
    if (setValue(mWritten) || done())
        return true;
    mWritten++;
    const auto& boxes = mGroup->getContainedBoxes();
    // mWritten is already raised here: with 3 boxes the first index is 3 - 1 = 2, the bottom of
    // the stack, then 1 and 0.
    const int index = boxes.count() - mWritten;
    // the container lost boxes since the saver started
    if (index < 0 || index >= boxes.count()) {
        setValue(finishValue());
        return true;
    }
    BoundingBox* const box = boxes.at(index);
    if (!box->isVisible())
        return false;
    if (const auto task = box->saveSVGWithTransform(*mExporter, mParent, mRange))
        addTask(task);
    else
        addEmptyTask();
    return true;
}
