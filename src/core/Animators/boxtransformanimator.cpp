#include "boxtransformanimator.h"

#include "Boxes/boundingbox.h"
#include "MovablePoints/boxpathpoint.h"
#include "MovablePoints/pointshandler.h"
#include "qpointfanimator.h"
#include "qrealanimator.h"
#include "svgexporter.h"

BoxTransformAnimator::BoxTransformAnimator()
{
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    handler->appendPt(StdSelfRef::sCreate<BoxPathPoint>(getPivotAnimator(), this));
    setPointsHandler(handler);
}

// From the inside out: the element moved by minus the pivot, with the opacity;
// the shears; the scale; the rotation; the position; the pivot. Read from the
// outside in, the order of the box's own matrix.
QDomElement BoxTransformAnimator::saveSVG(SvgExporter& exp, const iValueRange& absRange,
                                          const QDomElement& child) const
{
    QPointFAnimator* const pivot = getPivotAnimator();
    QDomElement unpivoted = saveSVG_Split(pivot, absRange, -1, 0, "translate", exp, child);
    // a plain group draws its boxes one by one, untouched by its own opacity
    if (!mOwnerBox || !mOwnerBox->isGroup())
        getOpacityAnimator()->saveQrealSVG(exp, unpivoted, absRange, "opacity", 0.01);
    QDomElement sheared = exp.createElement("g");
    getShearAnimator()->getXAnimator()->saveQrealSVG(exp, sheared, absRange, "transform", 45, true,
                                                     "skewX");
    getShearAnimator()->getYAnimator()->saveQrealSVG(exp, sheared, absRange, "transform", 45, true,
                                                     "skewY");
    sheared.appendChild(unpivoted);
    const QDomElement scaled =
        saveSVG_Split(getScaleAnimator(), absRange, 1, 1, "scale", exp, sheared);
    QDomElement rotated = exp.createElement("g");
    getRotAnimator()->saveQrealSVG(exp, rotated, absRange, "transform", 1, true, "rotate");
    rotated.appendChild(scaled);
    const QDomElement moved =
        saveSVG_Split(getPosAnimator(), absRange, 1, 0, "translate", exp, rotated);
    return saveSVG_Split(pivot, absRange, 1, 0, "translate", exp, moved);
}

void BoxTransformAnimator::followTotalTransformChange(const UpdateReason reason)
{
    if (mOwnerBox)
        mOwnerBox->afterTotalTransformChanged(reason);
}
