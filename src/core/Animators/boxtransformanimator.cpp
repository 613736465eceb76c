#include "boxtransformanimator.h"

#include "Boxes/boundingbox.h"
#include "MovablePoints/boxpathpoint.h"
#include "MovablePoints/pointshandler.h"
#include "qpointfanimator.h"
#include "qrealanimator.h"
#include "svgexporter.h"

namespace {

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

bool animated(const QrealAnimator* value)
{
    return value->anim_hasKeys() || value->hasExpression();
}

// the number written as the attribute, its values multiplied
void saveNumber(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                const QString& attribute, QrealAnimator* value, qreal multiplier,
                const QString& transformType)
{
    value->saveSVG(
        exp, parent, range, attribute,
        [value, multiplier](int relFrame) {
            return number(value->getEffectiveValue(relFrame) * multiplier);
        },
        !transformType.isEmpty(), transformType);
}

// one coordinate of a point as a transform of the group, the other held fixed
void saveCoordinate(SvgExporter& exp, QDomElement& group, const iValueRange& range,
                    QrealAnimator* value, bool isX, qreal multiplier, qreal fixed,
                    const QString& type)
{
    const QString fixedText = number(fixed);
    value->saveSVG(
        exp, group, range, "transform",
        [=](int relFrame) {
            const QString text = number(value->getEffectiveValue(relFrame) * multiplier);
            return isX ? text + " " + fixedText : fixedText + " " + text;
        },
        true, type);
}

// The point as a transform of one group around the child, or of two when both
// coordinates are animated; returns the outer group.
QDomElement savePointSplit(QPointFAnimator* point, const iValueRange& range, qreal multiplier,
                           qreal neutral, const QString& type, SvgExporter& exp,
                           const QDomElement& child)
{
    QrealAnimator* const x = point->getXAnimator();
    QrealAnimator* const y = point->getYAnimator();
    QDomElement outer = exp.createElement("g");
    if (!animated(y)) {
        saveCoordinate(exp, outer, range, x, true, multiplier, y->getEffectiveValue() * multiplier,
                       type);
    } else if (!animated(x)) {
        saveCoordinate(exp, outer, range, y, false, multiplier, x->getEffectiveValue() * multiplier,
                       type);
    } else {
        QDomElement inner = exp.createElement("g");
        saveCoordinate(exp, outer, range, x, true, multiplier, neutral, type);
        saveCoordinate(exp, inner, range, y, false, multiplier, neutral, type);
        inner.appendChild(child);
        outer.appendChild(inner);
        return outer;
    }
    outer.appendChild(child);
    return outer;
}

} // namespace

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
    const iValueRange range = prp_absRangeToRelRange(absRange);
    QPointFAnimator* const pivot = getPivotAnimator();
    QDomElement unpivoted = savePointSplit(pivot, range, -1, 0, "translate", exp, child);
    saveNumber(exp, unpivoted, range, "opacity", getOpacityAnimator(), 0.01, QString());
    QDomElement sheared = exp.createElement("g");
    saveNumber(exp, sheared, range, "transform", getShearAnimator()->getXAnimator(), 45, "skewX");
    saveNumber(exp, sheared, range, "transform", getShearAnimator()->getYAnimator(), 45, "skewY");
    sheared.appendChild(unpivoted);
    const QDomElement scaled =
        savePointSplit(getScaleAnimator(), range, 1, 1, "scale", exp, sheared);
    QDomElement rotated = exp.createElement("g");
    saveNumber(exp, rotated, range, "transform", getRotAnimator(), 1, "rotate");
    rotated.appendChild(scaled);
    const QDomElement moved =
        savePointSplit(getPosAnimator(), range, 1, 0, "translate", exp, rotated);
    return savePointSplit(pivot, range, 1, 0, "translate", exp, moved);
}

void BoxTransformAnimator::followTotalTransformChange(const UpdateReason reason)
{
    if (mOwnerBox)
        mOwnerBox->afterTotalTransformChanged(reason);
}
