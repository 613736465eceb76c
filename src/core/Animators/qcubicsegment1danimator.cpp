/*
 * Keeps a whole cubic curve as one keyed value and guards it against values outside a set range.
 * Both readers let shared code read the record first and then check the keys and the current
 * value, so a bad record is refused after it has been read, by a throw. The text form written for
 * each curve is the one the XML reader parses back.
 */
#include "qcubicsegment1danimator.h"

#include "XML/xklexporter.h"

#include <cmath>

qCubicSegment1DAnimator::qCubicSegment1DAnimator(const QString& name)
    : InterpolationAnimatorT<qCubicSegment1D, InterpolationKeyT<qCubicSegment1D>>(name)
{
}

void qCubicSegment1DAnimator::afterValueChanged()
{
    emit currentValueChanged(getCurrentValue());
}

void qCubicSegment1DAnimator::setValueRange(const double lowest, const double highest,
                                            const QString& why)
{
    mLowest = lowest;
    mHighest = highest;
    mWhy = why;
}

void qCubicSegment1DAnimator::checkValue(const qCubicSegment1D& value) const
{
    // the curve lies within its four values
    const auto within = [this](const double v) {
        // The finiteness test is needed beside the bounds: while these are still infinite, an
        // infinite value would pass both comparisons.
        return std::isfinite(v) && v >= mLowest && v <= mHighest;
    };
    if (within(value.p0()) && within(value.c1()) && within(value.c2()) && within(value.p1()))
        return;
    // An infinite upper bound is worded as a lower limit: bounds of 0 and infinity read "not a
    // finite number from 0 up".
    const QString range =
        std::isfinite(mHighest)
            ? "outside " + QString::number(mLowest) + " to " + QString::number(mHighest)
            : "not a finite number from " + QString::number(mLowest) + " up";
    RuntimeThrow("Invalid " + prp_getName() + " curve " + sToText(value) + ": " + range +
                 (mWhy.isEmpty() ? QString() : ", " + mWhy));
}

void qCubicSegment1DAnimator::checkValues() const
{
    for (const auto key : anim_getKeys())
        checkValue(static_cast<const InterpolationKeyT<qCubicSegment1D>*>(key)->getValue());
    // Checked apart from the keys, so that a curve without keys is covered too.
    checkValue(getCurrentValue());
}

void qCubicSegment1DAnimator::prp_readProperty_impl(kReadStream& src)
{
    InterpolationAnimatorT::prp_readProperty_impl(src);
    checkValues();
}

QString qCubicSegment1DAnimator::sToText(const qCubicSegment1D& seg)
{
    return QString("%1 %2 %3 %4")
        .arg(QString::number(seg.p0(), 'g', 6))
        .arg(QString::number(seg.c1(), 'g', 6))
        .arg(QString::number(seg.c2(), 'g', 6))
        .arg(QString::number(seg.p1(), 'g', 6));
}

void qCubicSegment1DAnimator::sFromText(const QStringRef& text, qCubicSegment1D& seg)
{
    // Runs of spaces count as one separator. Three numbers throw before seg is assigned, so the
    // caller's curve stays as it was.
    const auto parts = text.split(' ', Qt::SkipEmptyParts);
    if (parts.count() != 4)
        RuntimeThrow("Invalid value count '" + text.toString() + "'");
    seg = qCubicSegment1D(
        XmlExportHelpers::stringToDouble(parts[0]), XmlExportHelpers::stringToDouble(parts[1]),
        XmlExportHelpers::stringToDouble(parts[2]), XmlExportHelpers::stringToDouble(parts[3]));
}

QDomElement qCubicSegment1DAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto result = exp.createElement("CubicSegment1D");
    writeValuesXKL(result, &sToText);
    return result;
}

void qCubicSegment1DAnimator::prp_readPropertyXKL_impl(const QDomElement& ele,
                                                       const XklImporter& imp)
{
    Q_UNUSED(imp)
    readValuesXKL(ele, &sFromText);
    checkValues();
}
