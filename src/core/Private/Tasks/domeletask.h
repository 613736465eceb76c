#ifndef DOMELETASK_H
#define DOMELETASK_H

#include "framerange.h"
#include "kcputask.h"

#include <QDomElement>

class SvgExporter;

// The element of one box for a range of frames in an SVG export. It passes
// through the CPU queue with nothing to do once everything it waits for is
// done; its finished callbacks then put the element in place.
class DomEleTask : public kCpuTask
{
public:
    DomEleTask(SvgExporter& exporter, const iValueRange& range);

    QDomElement& initialize(const QString& tagName);
    QDomElement& element() { return mEle; }
    const iValueRange& range() const { return mRange; }
    SvgExporter& exporter() const { return mExp; }

    void process() override {}

private:
    SvgExporter& mExp;
    QDomElement mEle;
    const iValueRange mRange;
};

#endif // DOMELETASK_H
