#ifndef GROUPSAVERSVG_H
#define GROUPSAVERSVG_H

#include "Private/Tasks/complextask.h"
#include "framerange.h"

#include <QDomElement>
#include <QPointer>

class ContainerBox;
class SvgExporter;

// Writes a container's visible boxes into an SVG element one after the other,
// bottom of the stack first, so that the file lists them in painting order.
class GroupSaverSVG : public ComplexTask
{
public:
    GroupSaverSVG(const ContainerBox* group, SvgExporter& exporter, const QDomElement& parent,
                  const iValueRange& range);

    void nextStep() override;

private:
    // the next box to write, counted from the bottom; false once there is none
    bool writeNextBox();

    const QPointer<const ContainerBox> mGroup;
    // a canceled export may be gone before the saver's last step
    const QPointer<SvgExporter> mExporter;
    // a handle sharing the element it was made from
    QDomElement mParent;
    const iValueRange mRange;
    int mWritten = 0;
};

#endif // GROUPSAVERSVG_H
