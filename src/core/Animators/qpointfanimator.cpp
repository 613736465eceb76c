/*
 * Presents two number animators as one point: values are put together from both children, and
 * edits are split by coordinate and handed down. The constructors build on one another, first
 * making the pair, then setting ranges, steps and the initial value, then renaming the children. A
 * matrix is the exception to working per coordinate, since each mapped coordinate can depend on
 * both, so keys are first brought onto common frames. SVG export either animates one coordinate
 * beside a fixed other one or samples the point as a whole.
 */
#include "qpointfanimator.h"

#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklpropertyhelpers.h"
#include "qrealanimator.h"
#include "qrealkey.h"
#include "svgexporter.h"

#include <QJSEngine>

QPointFAnimator::QPointFAnimator(const QString& name) : StaticComplexAnimator(name)
{
    mXAnimator = SelfRef::sCreate<QrealAnimator>(QStringLiteral("x"));
    mYAnimator = SelfRef::sCreate<QrealAnimator>(QStringLiteral("y"));
    ca_addChild(mXAnimator);
    ca_addChild(mYAnimator);
}

QPointFAnimator::QPointFAnimator(const QPointF& iniValue, const QPointF& minValue,
                                 const QPointF& maxValue, const QPointF& prefferdStep,
                                 const QString& name)
    : QPointFAnimator(name)
{
    // The ranges go in before the initial value, because setting a value clamps it to the range in
    // force: an x of 5 with a maximum of 1 starts as 1.
    mXAnimator->setValueRange(minValue.x(), maxValue.x());
    mYAnimator->setValueRange(minValue.y(), maxValue.y());
    mXAnimator->setPrefferedValueStep(prefferdStep.x());
    mYAnimator->setPrefferedValueStep(prefferdStep.y());
    setBaseValue(iniValue);
}

QPointFAnimator::QPointFAnimator(const QPointF& iniValue, const QPointF& minValue,
                                 const QPointF& maxValue, const QPointF& prefferdStep,
                                 const QString& xName, const QString& yName, const QString& name)
    : QPointFAnimator(iniValue, minValue, maxValue, prefferdStep, name)
{
    mXAnimator->prp_setName(xName);
    mYAnimator->prp_setName(yName);
}

QDomElement QPointFAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("Vec2");
    XklExportHelpers::writeProperty(ele, *exp.withAssetsPath("X/"), "X", mXAnimator.get());
    XklExportHelpers::writeProperty(ele, *exp.withAssetsPath("Y/"), "Y", mYAnimator.get());
    return ele;
}

// The writer always uses "X" and "Y"; children with other names are found under
// those tags first, so a renamed coordinate survives a round trip.
void QPointFAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    const auto readChild = [&](const QString& fixedTag, QrealAnimator* child) {
        if (XklExportHelpers::readProperty(ele, imp.withAssetsPath(fixedTag + "/"), fixedTag,
                                           child))
            return;
        // The result of this second try is not looked at, so a coordinate found under neither tag
        // raises no error here.
        const QString tag = child->prp_tagNameXKL();
        XklExportHelpers::readProperty(ele, imp.withAssetsPath(tag + "/"), tag, child);
    };
    readChild("X", mXAnimator.get());
    readChild("Y", mYAnimator.get());
}

QJSValue QPointFAnimator::toJSArray(QJSEngine& e, const QPointF& value) const
{
    // Scripts see a point as an array of two numbers, x at index 0 and y at index 1.
    auto array = e.newArray(2);
    array.setProperty(0, value.x());
    array.setProperty(1, value.y());
    return array;
}

QJSValue QPointFAnimator::prp_getBaseJSValue(QJSEngine& e) const
{
    return toJSArray(e, getBaseValue());
}

QJSValue QPointFAnimator::prp_getBaseJSValue(QJSEngine& e, qreal relFrame) const
{
    return toJSArray(e, getBaseValue(relFrame));
}

QJSValue QPointFAnimator::prp_getEffectiveJSValue(QJSEngine& e) const
{
    return toJSArray(e, getEffectiveValue());
}

QJSValue QPointFAnimator::prp_getEffectiveJSValue(QJSEngine& e, qreal relFrame) const
{
    return toJSArray(e, getEffectiveValue(relFrame));
}

// Base values are the children's own numbers, from keys or set directly. The effective values
// further down are those after a child's expression, where it has one, has taken their place.
QPointF QPointFAnimator::getBaseValue() const
{
    return {mXAnimator->getCurrentBaseValue(), mYAnimator->getCurrentBaseValue()};
}

QPointF QPointFAnimator::getBaseValue(qreal relFrame) const
{
    return {mXAnimator->getBaseValue(relFrame), mYAnimator->getBaseValue(relFrame)};
}

QPointF QPointFAnimator::getBaseValueAtAbsFrame(qreal absFrame) const
{
    // The conversion uses this point's own frame shift, and the result then serves both children
    // as their relative frame.
    return getBaseValue(prp_absFrameToRelFrameF(absFrame));
}

QPointF QPointFAnimator::getEffectiveValue() const
{
    return {mXAnimator->getEffectiveValue(), mYAnimator->getEffectiveValue()};
}

QPointF QPointFAnimator::getEffectiveValue(qreal relFrame) const
{
    return {mXAnimator->getEffectiveValue(relFrame), mYAnimator->getEffectiveValue(relFrame)};
}

QPointF QPointFAnimator::getEffectiveValueAtAbsFrame(qreal absFrame) const
{
    return getEffectiveValue(prp_absFrameToRelFrameF(absFrame));
}

qreal QPointFAnimator::getEffectiveXValue() const
{
    return mXAnimator->getEffectiveValue();
}

qreal QPointFAnimator::getEffectiveXValue(qreal relFrame) const
{
    return mXAnimator->getEffectiveValue(relFrame);
}

qreal QPointFAnimator::getEffectiveYValue() const
{
    return mYAnimator->getEffectiveValue();
}

qreal QPointFAnimator::getEffectiveYValue(qreal relFrame) const
{
    return mYAnimator->getEffectiveValue(relFrame);
}

// A child saves its value when a transform starts on it, so during a drag this is the point from
// before the drag.
QPointF QPointFAnimator::getSavedValue() const
{
    return {getSavedXValue(), getSavedYValue()};
}

qreal QPointFAnimator::getSavedXValue() const
{
    return mXAnimator->getSavedBaseValue();
}

qreal QPointFAnimator::getSavedYValue() const
{
    return mYAnimator->getSavedBaseValue();
}

// Each child clamps its number and also writes it to a key on the current frame, if there is one.
// The children are set one after the other, so a listener to the signals of x can still read the
// old y.
void QPointFAnimator::setBaseValue(const QPointF& value)
{
    mXAnimator->setCurrentBaseValue(value.x());
    mYAnimator->setCurrentBaseValue(value.y());
}

// Skips the key on the current frame and the report of a changed range, but the children still
// emit their value signals.
void QPointFAnimator::setBaseValueWithoutCallingUpdater(const QPointF& value)
{
    mXAnimator->setCurrentBaseValueNoUpdate(value.x());
    mYAnimator->setCurrentBaseValueNoUpdate(value.y());
}

void QPointFAnimator::incBaseValues(qreal dx, qreal dy)
{
    mXAnimator->incCurrentBaseValue(dx);
    mYAnimator->incCurrentBaseValue(dy);
}

void QPointFAnimator::incBaseValuesWithoutCallingUpdater(qreal dx, qreal dy)
{
    mXAnimator->incCurrentValueNoUpdate(dx);
    mYAnimator->incCurrentValueNoUpdate(dy);
}

// Adds to every key as well as to the current value, so the whole animation moves and not just the
// current frame.
void QPointFAnimator::incAllBaseValues(qreal dx, qreal dy)
{
    mXAnimator->incAllValues(dx);
    mYAnimator->incAllValues(dy);
}

void QPointFAnimator::incSavedValueToCurrentValue(qreal dx, qreal dy)
{
    mXAnimator->incSavedValueToCurrentValue(dx);
    mYAnimator->incSavedValueToCurrentValue(dy);
}

void QPointFAnimator::multSavedValueToCurrentValue(qreal sx, qreal sy)
{
    mXAnimator->multSavedValueToCurrentValue(sx);
    mYAnimator->multSavedValueToCurrentValue(sy);
}

void QPointFAnimator::multCurrentValues(qreal sx, qreal sy)
{
    mXAnimator->multCurrentBaseValue(sx);
    mYAnimator->multCurrentBaseValue(sy);
}

void QPointFAnimator::setValuesRange(qreal minVal, qreal maxVal)
{
    mXAnimator->setValueRange(minVal, maxVal);
    mYAnimator->setValueRange(minVal, maxVal);
}

void QPointFAnimator::setPrefferedValueStep(qreal step)
{
    mXAnimator->setPrefferedValueStep(step);
    mYAnimator->setPrefferedValueStep(step);
}

bool QPointFAnimator::getBeingTransformed() const
{
    return mXAnimator->transformRunning() || mYAnimator->transformRunning();
}

void QPointFAnimator::applyTransform(const QMatrix& matrix)
{
    // Under a rotation or shear the new x depends on the old y, so a key in one child needs a
    // partner on the same frame in the other. The loop below relies on this when it pairs the keys
    // by index.
    mXAnimator->anim_coordinateKeysWith(mYAnimator.get());
    const int count = mXAnimator->anim_getKeyCount();
    // Without keys the current value itself is mapped, wrapped in a start and a finish so that the
    // change can be undone.
    if (count == 0) {
        prp_startTransform();
        setBaseValue(matrix.map(getEffectiveValue()));
        prp_finishTransform();
        return;
    }
    for (int i = 0; i < count; i++) {
        const auto xKey = mXAnimator->anim_getKeyAtIndex<QrealKey>(i);
        const auto yKey = mYAnimator->anim_getKeyAtIndex<QrealKey>(i);
        // Stops at the first index where either child has no key, as there is no pair left to map.
        if (!xKey || !yKey)
            break;
        // Both old coordinates are read before either key is written. A quarter turn takes (10, 0)
        // to (0, 10), and the new y needs the old x of 10, which would be gone if x had been
        // written first.
        const QPointF mapped = matrix.map(QPointF(xKey->getValue(), yKey->getValue()));
        // Each key is started before its value changes and finished after, which lets it keep the
        // old value for undo.
        xKey->startValueTransform();
        yKey->startValueTransform();
        xKey->setValue(mapped.x());
        yKey->setValue(mapped.y());
        xKey->finishValueTransform();
        yKey->finishValueTransform();
    }
}

namespace {

QString svgNumber(const double value)
{
    // Six significant digits: 1234.5678 becomes 1234.57.
    return QString::number(value, 'g', 6);
}

} // namespace

void QPointFAnimator::saveQPointFSVGX(SvgExporter& exp, QDomElement& parent,
                                      const iValueRange& absRange, const QString& name,
                                      const double y, const double multiplier, const bool transform,
                                      const QString& type) const
{
    // The fixed y is written into the template and %1 is left for the animated x, so a y of 5
    // gives "%1 5". The multiplier reaches x alone, and the caller must pass y already multiplied.
    mXAnimator->saveQrealSVG(exp, parent, absRange, name, multiplier, transform, type,
                             "%1 " + svgNumber(y));
}

void QPointFAnimator::saveQPointFSVGY(SvgExporter& exp, QDomElement& parent,
                                      const iValueRange& absRange, const QString& name,
                                      const double x, const double multiplier, const bool transform,
                                      const QString& type) const
{
    // The mirror case, with x fixed in front: an x of 5 gives "5 %1".
    mYAnimator->saveQrealSVG(exp, parent, absRange, name, multiplier, transform, type,
                             svgNumber(x) + " %1");
}

void QPointFAnimator::saveQPointFSVG(SvgExporter& exp, QDomElement& parent,
                                     const iValueRange& absRange, const QString& name,
                                     const bool transform, const QString& type) const
{
    // The two coordinates may have different key timing, which no single easing could describe, so
    // the point is sampled as a pair and the samples are joined linearly.
    const auto valueAt = [this](const int relFrame) {
        const QPointF value = getEffectiveValue(relFrame);
        return svgNumber(value.x()) + " " + svgNumber(value.y());
    };
    saveSVG(exp, parent, absRange, name, valueAt, transform, type, "linear");
}

QDomElement saveSVG_Split(QPointFAnimator* const point, const iValueRange& absRange,
                          const double multiplier, const double neutral, const QString& type,
                          SvgExporter& exp, const QDomElement& child)
{
    // An expression counts as animation even without keys, since its value can change with the
    // frame.
    const auto animated = [](const QrealAnimator* value) {
        return value->anim_hasKeys() || value->hasExpression();
    };
    QrealAnimator* const x = point->getXAnimator();
    QrealAnimator* const y = point->getYAnimator();
    QDomElement outer = exp.createElement("g");
    // A point with neither coordinate animated also takes this branch: y is still, and x is
    // written by the same call.
    if (!animated(y)) {
        point->saveQPointFSVGX(exp, outer, absRange, "transform",
                               y->getEffectiveValue() * multiplier, multiplier, true, type);
    } else if (!animated(x)) {
        point->saveQPointFSVGY(exp, outer, absRange, "transform",
                               x->getEffectiveValue() * multiplier, multiplier, true, type);
    } else {
        // With both animated, each gets a group of its own and so keeps its own timing. Nested
        // transforms combine, so neutral must leave the other coordinate unchanged, such as 0 for
        // a translation or 1 for a scale.
        QDomElement inner = exp.createElement("g");
        point->saveQPointFSVGX(exp, outer, absRange, "transform", neutral, multiplier, true, type);
        point->saveQPointFSVGY(exp, inner, absRange, "transform", neutral, multiplier, true, type);
        inner.appendChild(child);
        outer.appendChild(inner);
        // Returns here because child already hangs in the inner group. Appending it again below
        // would move it out of there, and it would lose the y transform.
        return outer;
    }
    outer.appendChild(child);
    return outer;
}
