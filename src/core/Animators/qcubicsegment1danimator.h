#ifndef QCUBICSEGMENT1DANIMATOR_H
#define QCUBICSEGMENT1DANIMATOR_H

#include "Segments/qcubicsegment1d.h"
#include "interpolationanimatort.h"
#include "interpolationkeyt.h"

#include <limits>

// An animated response curve: a whole one-dimensional cubic keyed over time.
class qCubicSegment1DAnimator
    : public InterpolationAnimatorT<qCubicSegment1D, InterpolationKeyT<qCubicSegment1D>>
{
    Q_OBJECT
public:
    explicit qCubicSegment1DAnimator(const QString& name);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    // Both readers refuse a value past the curve's range, its keys' too.
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;

    void afterValueChanged() override;
    // The finite values the curve may hold, none past them set or read, and why, as a refusal
    // says it; any finite value at first.
    void setValueRange(double lowest, double highest, const QString& why);
    void checkValue(const qCubicSegment1D& value) const override;

    // "p0 c1 c2 p1", six significant digits each
    static QString sToText(const qCubicSegment1D& seg);
    static void sFromText(const QStringRef& text, qCubicSegment1D& seg);
signals:
    void currentValueChanged(const qCubicSegment1D&);

private:
    void checkValues() const;

    double mLowest = -std::numeric_limits<double>::infinity();
    double mHighest = std::numeric_limits<double>::infinity();
    QString mWhy;
};

#endif // QCUBICSEGMENT1DANIMATOR_H
