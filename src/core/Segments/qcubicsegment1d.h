/*
 * Declares a scalar cubic Bezier with evaluation, splitting, extremes, length queries and
 * closest-value search. Control values change through setters that invalidate the cached length,
 * and const queries refill it when needed. Two segments of this type can serve as the x and y of a
 * planar curve.
 */
#ifndef QCUBICSEGMENT1D_H
#define QCUBICSEGMENT1D_H

#include <QMetaType>

#include <utility>

class kWriteStream;
class kReadStream;

// A one-dimensional cubic Bezier: a scalar function of t in [0, 1].
// Its arc length (the distance the value travels) is cached on demand.
class qCubicSegment1D
{
    // The stream operators need friendship because they copy the cache fields directly, without
    // triggering a measurement.
    friend kWriteStream& operator<<(kWriteStream& dst, const qCubicSegment1D& seg);
    friend kReadStream& operator>>(kReadStream& src, qCubicSegment1D& seg);

public:
    qCubicSegment1D() {}
    qCubicSegment1D(const double p0, const double c1, const double c2, const double p1);

    double p0() const { return mP0; }
    double c1() const { return mC1; }
    double c2() const { return mC2; }
    double p1() const { return mP1; }

    void setP0(const double p0);
    void setC1(const double c1);
    void setC2(const double c2);
    void setP1(const double p1);

    void reverse();
    qCubicSegment1D reverted() const;

    double valAtT(const double t) const;
    std::pair<qCubicSegment1D, qCubicSegment1D> dividedAtT(double t) const;

    // These two look only at the four control values; minValue() and maxValue() search the curve
    // itself and can give a narrower range.
    double minPointValue() const;
    double maxPointValue() const;
    qCubicSegment1D normalized() const;

    void solveDerivativeZero(double& t1, double& t2, double& t3) const;
    double tWithSmallestValue() const;
    double tWithBiggestValue() const;
    double minValue() const;
    double maxValue() const;

    void updateLength() const;
    double length() const;
    double lengthAtT(double t) const;
    double lengthFracAtT(double t) const;
    double tAtLength(const double length) const;
    double tAtLength(const double length, const double accuracy, double minT, double maxT) const;

    // Both output pointers may be null. The returned distance is absolute, and the search covers
    // the part between minT and maxT.
    double minDistanceTo(const double value, const double minT, const double maxT,
                         double* const tOut = nullptr, double* const valueOut = nullptr) const;
    double minDistanceTo(const double value, double* const tOut = nullptr,
                         double* const valueOut = nullptr) const;

    qCubicSegment1D tFragment(double minT, double maxT) const;

    bool lengthUpToDate() const { return mLengthUpToDate; }

private:
    // Field order is the binary layout of the record.
    mutable bool mLengthUpToDate = false;
    // Mutable so that const length() can fill it, and meaningful only while the flag is true.
    // Since const calls may write here, threads sharing one instance need outside synchronisation.
    mutable double mCachedLength = 0;
    double mP0 = 0;
    double mC1 = 0;
    double mC2 = 0;
    double mP1 = 0;
};

// Travels in signals and variants by value.
Q_DECLARE_METATYPE(qCubicSegment1D)

#endif // QCUBICSEGMENT1D_H
