/*
 * Holds a plane cubic Bezier curve as two end points and two control points, and answers queries
 * by curve parameter t, by arc length or by nearness to a point. The setters, reverse, transform
 * and rotate work on the segment in place, while rotated and randomDisplaced are const and return
 * a new one. The points and the cached length sit side by side in the object, so the two have to
 * be kept in step.
 */
#ifndef QCUBICSEGMENT2D_H
#define QCUBICSEGMENT2D_H

#include "Graphics/kpath.h"
#include "qcubicsegment1d.h"

#include <QPointF>

#include <utility>

class QMatrix;

// One cubic Bezier segment in the plane. Its arc length is cached on demand.
class qCubicSegment2D
{
public:
    // QPointF starts at (0, 0), so all four points coincide at the origin, and the length counts
    // as not yet computed.
    qCubicSegment2D() {}
    qCubicSegment2D(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3);
    qCubicSegment2D(const qCubicSegment1D& xSeg, const qCubicSegment1D& ySeg);

    // These return references into the segment, not copies: a kept reference follows later changes
    // and dangles once the segment is gone.
    const QPointF& p0() const { return mP0; }
    const QPointF& c1() const { return mC1; }
    const QPointF& c2() const { return mC2; }
    const QPointF& p3() const { return mP3; }

    void setP0(const QPointF& p0);
    void setC1(const QPointF& c1);
    void setC2(const QPointF& c2);
    void setP3(const QPointF& p3);

    qCubicSegment1D xSeg() const;
    qCubicSegment1D ySeg() const;

    // The segment as a path: a move to p0 and one cubic, in single precision.
    kPath toSkPath() const;

    QPointF posAtT(const double t) const;
    QPointF tanAtT(const double t) const;
    std::pair<QPointF, QPointF> posAndTanAtT(const double t) const;

    std::pair<qCubicSegment2D, qCubicSegment2D> dividedAtT(double t) const;

    void reverse();
    void transform(const QMatrix& transform);
    void rotate(const double degrees);
    qCubicSegment2D rotated(const double degrees) const;
    void makePassThroughRel(const QPointF& target, const double t);
    void randomDisplace(const double displacement);
    qCubicSegment2D randomDisplaced(const double displacement) const;

    double tFurthestInDirection(const double degrees) const;
    bool isLine() const;
    bool isNull() const;

    void updateLength() const;
    double length() const;
    double lengthAtT(double t) const;
    double lengthFracAtT(double t) const;
    double tAtLength(const double length) const;
    double tAtLength(const double length, const double accuracy, double minT, double maxT) const;

    QPointF posAtLength(const double length) const;
    QPointF tanAtLength(const double length) const;
    std::pair<QPointF, QPointF> posAndTanAtLength(const double length) const;

    double minDistanceTo(const QPointF& p, const double minT, const double maxT,
                         double* const tOut = nullptr, QPointF* const posOut = nullptr) const;
    double minDistanceTo(const QPointF& p, double* const tOut = nullptr,
                         QPointF* const posOut = nullptr) const;
    double tValueForPointClosestTo(const QPointF& p) const;
    double tAtPos(const QPointF& p) const;
    // The parameter comes first in the pair and the point second, the reverse of the order in the
    // name.
    std::pair<double, QPointF> closestPosAndT(const QPointF& p) const;

    qCubicSegment2D tFragment(double minT, double maxT) const;
    qCubicSegment2D lenFragment(const double minLen, const double maxLen) const;
    qCubicSegment2D lenFracFragment(const double minFrac, const double maxFrac) const;

    // Reads the flag alone, so asking never starts a length computation.
    bool lengthUpToDate() const { return mLengthUpToDate; }

private:
    // Mutable so that const queries can fill the cache. A cached length belongs to the points it
    // was measured from, so a change to any of them has to clear the flag.
    mutable bool mLengthUpToDate = false;
    mutable double mCachedLength = 0;
    QPointF mP0;
    QPointF mC1;
    QPointF mC2;
    QPointF mP3;
};

#endif // QCUBICSEGMENT2D_H
