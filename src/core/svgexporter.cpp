#include "svgexporter.h"

#include "Private/Tasks/ktask.h"

SvgExporter::SvgExporter(const iValueRange& absRange, const double fps, const bool loop)
    : mAbsRange(absRange), mFps(fps), mLoop(loop)
{
    mSvg = mDoc.createElement("svg");
    mSvg.setAttribute("xmlns", "http://www.w3.org/2000/svg");
    mDoc.appendChild(mSvg);
    mDefs = mDoc.createElement("defs");
    mSvg.appendChild(mDefs);
}

void SvgExporter::addNextTask(const stdsptr<kTask>& task)
{
    mTasks.append(task);
}
