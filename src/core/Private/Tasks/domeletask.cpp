/*
 * Keeps the exporter by reference, so the exporter must outlive the task.
 */
#include "domeletask.h"

#include "svgexporter.h"

DomEleTask::DomEleTask(SvgExporter& exporter, const iValueRange& range)
    : mExp(exporter), mRange(range)
{
}

QDomElement& DomEleTask::initialize(const QString& tagName)
{
    // Replaces the element held so far; the returned reference is valid while the task lives.
    mEle = mExp.createElement(tagName);
    return mEle;
}
