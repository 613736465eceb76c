/*
 * Provides the geometry of a planar cubic Bezier: evaluation, splitting, transforms, measuring and
 * closest-point search. Edits go through the setters so that the cached length is dropped, except
 * for reversal, which keeps it. Queries by length first turn the distance into t with tAtLength
 * and then evaluate there. The closest-point functions share one walk along the arc length, while
 * the search in a direction is reduced to a one-dimensional segment.
 */
#include "qcubicsegment2d.h"

#include "cubicsegmentops.h"
#include "exceptions.h"
#include "simplemath.h"

#include <QMatrix>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {
// Bound of the closest-point walk for curves so long that its steps vanish in the sum.
constexpr int kMaxWalkSteps = 1000000;

using CubicSegmentOps::clamp01;
} // namespace

qCubicSegment2D::qCubicSegment2D(const QPointF& p0, const QPointF& c1, const QPointF& c2,
                                 const QPointF& p3)
    : mP0(p0), mC1(c1), mC2(c2), mP3(p3)
{
}

// The end value is called p1 in one dimension and becomes P3 here. The new segment starts
// unmeasured, since its length cannot be derived from the lengths of the two axes.
qCubicSegment2D::qCubicSegment2D(const qCubicSegment1D& xSeg, const qCubicSegment1D& ySeg)
    : mP0(xSeg.p0(), ySeg.p0()), mC1(xSeg.c1(), ySeg.c1()), mC2(xSeg.c2(), ySeg.c2()),
      mP3(xSeg.p1(), ySeg.p1())
{
}

void qCubicSegment2D::setP0(const QPointF& p0)
{
    mP0 = p0;
    mLengthUpToDate = false;
}

void qCubicSegment2D::setC1(const QPointF& c1)
{
    mC1 = c1;
    mLengthUpToDate = false;
}

void qCubicSegment2D::setC2(const QPointF& c2)
{
    mC2 = c2;
    mLengthUpToDate = false;
}

void qCubicSegment2D::setP3(const QPointF& p3)
{
    mP3 = p3;
    mLengthUpToDate = false;
}

qCubicSegment1D qCubicSegment2D::xSeg() const
{
    return qCubicSegment1D(mP0.x(), mC1.x(), mC2.x(), mP3.x());
}

qCubicSegment1D qCubicSegment2D::ySeg() const
{
    return qCubicSegment1D(mP0.y(), mC1.y(), mC2.y(), mP3.y());
}

kPath qCubicSegment2D::toSkPath() const
{
    kPath path;
    path.moveTo(kPoint::fromQPointF(mP0));
    path.cubicTo(kPoint::fromQPointF(mC1), kPoint::fromQPointF(mC2), kPoint::fromQPointF(mP3));
    return path;
}

QPointF qCubicSegment2D::posAtT(const double t) const
{
    const double s = 1 - t;
    return s * s * s * mP0 + 3 * s * s * t * mC1 + 3 * s * t * t * mC2 + t * t * t * mP3;
}

// The derivative by t, not a unit vector: its length is the speed along the curve. At t = 0 it is
// 3 * (mC1 - mP0), which is zero when the first control sits on the start point.
QPointF qCubicSegment2D::tanAtT(const double t) const
{
    const double s = 1 - t;
    return 3 * s * s * (mC1 - mP0) + 6 * s * t * (mC2 - mC1) + 3 * t * t * (mP3 - mC2);
}

std::pair<QPointF, QPointF> qCubicSegment2D::posAndTanAtT(const double t) const
{
    return {posAtT(t), tanAtT(t)};
}

std::pair<qCubicSegment2D, qCubicSegment2D> qCubicSegment2D::dividedAtT(double t) const
{
    t = clamp01(t);
    // Near either end the split yields a single point and an untouched copy, which keeps the exact
    // controls and any cached length.
    if (isZero6Dec(t))
        return {qCubicSegment2D(mP0, mP0, mP0, mP0), *this};
    if (isOne6Dec(t))
        return {*this, qCubicSegment2D(mP3, mP3, mP3, mP3)};
    // De Casteljau's construction on points. Both parts share s, so they meet exactly, and
    // together they trace the original curve.
    const double a = 1 - t;
    const QPointF q0 = a * mP0 + t * mC1;
    const QPointF q1 = a * mC1 + t * mC2;
    const QPointF q2 = a * mC2 + t * mP3;
    const QPointF r0 = a * q0 + t * q1;
    const QPointF r1 = a * q1 + t * q2;
    const QPointF s = a * r0 + t * r1;
    return {qCubicSegment2D(mP0, q0, r0, s), qCubicSegment2D(s, r1, q2, mP3)};
}

// Swapping both pairs runs the same curve backwards; its length does not change, so the cache
// stays valid.
void qCubicSegment2D::reverse()
{
    std::swap(mP0, mP3);
    std::swap(mC1, mC2);
}

// A QMatrix map is affine, so mapping the four points maps the whole curve. It may scale, which is
// why the setters are used to drop the cached length.
void qCubicSegment2D::transform(const QMatrix& transform)
{
    setP0(transform.map(mP0));
    setC1(transform.map(mC1));
    setC2(transform.map(mC2));
    setP3(transform.map(mP3));
}

void qCubicSegment2D::rotate(const double degrees)
{
    if (isZero6Dec(degrees))
        return;
    setP0(gRotPt(mP0, degrees));
    setC1(gRotPt(mC1, degrees));
    setC2(gRotPt(mC2, degrees));
    setP3(gRotPt(mP3, degrees));
}

qCubicSegment2D qCubicSegment2D::rotated(const double degrees) const
{
    qCubicSegment2D result(*this);
    result.rotate(degrees);
    return result;
}

void qCubicSegment2D::makePassThroughRel(const QPointF& target, const double t)
{
    // Close to the ends the controls have almost no pull on the curve, and the end points are not
    // moved, so such requests leave the segment unchanged.
    if (t < 0.001 || t > 0.999)
        return;
    QPointF d = target - posAtT(t);
    for (int i = 0; i < 100; i++) {
        // One pass moves the point at t by 3 * t * (1 - t) * (t * t + (1 - t) * (1 - t)) of d, at
        // most 0.375 of it, so it approaches the target without overshooting. At t = 0.5 a gap of
        // 10 shrinks to 6.25, 3.9, 2.4, 1.5 and 0.95, which ends the loop after five passes.
        // Nearer the ends progress is slower, and the limit of 100 passes can leave a larger gap.
        setC1(mC1 + (1 - t) * d);
        setC2(mC2 + t * d);
        d = target - posAtT(t);
        if (pointToLen(d) < 1)
            break;
    }
}

void qCubicSegment2D::randomDisplace(const double displacement)
{
    // The order fixes which random numbers each point takes.
    setP0(gQPointFDisplace(mP0, displacement));
    setC1(gQPointFDisplace(mC1, displacement));
    setC2(gQPointFDisplace(mC2, displacement));
    setP3(gQPointFDisplace(mP3, displacement));
}

qCubicSegment2D qCubicSegment2D::randomDisplaced(const double displacement) const
{
    qCubicSegment2D result(*this);
    result.randomDisplace(displacement);
    return result;
}

double qCubicSegment2D::tFurthestInDirection(const double degrees) const
{
    // After the rotation only x matters, so the one-dimensional maximum search answers the
    // question. Rotation does not alter the parameter, so the t found also holds for this segment.
    return rotated(degrees).xSeg().tWithBiggestValue();
}

bool qCubicSegment2D::isLine() const
{
    const auto area = [this](const QPointF& q) {
        return (mC1.y() - mC2.y()) * q.x() + (mC2.y() - q.y()) * mC1.x() +
               (q.y() - mC1.y()) * mC2.x();
    };
    return isZero2Dec(area(mP0)) && isZero2Dec(area(mP3));
}

bool qCubicSegment2D::isNull() const
{
    // All three other points are compared with the start. A closed loop, whose ends merely
    // coincide, is therefore not null.
    return isZero2Dec(pointToLen(mC1 - mP0)) && isZero2Dec(pointToLen(mC2 - mP0)) &&
           isZero2Dec(pointToLen(mP3 - mP0));
}

void qCubicSegment2D::updateLength() const
{
    mLengthUpToDate = true;
    QPainterPath path;
    path.moveTo(mP0);
    path.cubicTo(mC1, mC2, mP3);
    mCachedLength = path.length();
}

double qCubicSegment2D::length() const
{
    if (!mLengthUpToDate)
        updateLength();
    return mCachedLength;
}

double qCubicSegment2D::lengthAtT(const double t) const
{
    return CubicSegmentOps::lengthAtT(*this, t);
}

double qCubicSegment2D::lengthFracAtT(const double t) const
{
    return CubicSegmentOps::lengthFracAtT(*this, t);
}

double qCubicSegment2D::tAtLength(const double length) const
{
    return CubicSegmentOps::tAtLength(*this, length);
}

double qCubicSegment2D::tAtLength(const double length, const double accuracy, const double minT,
                                  const double maxT) const
{
    return CubicSegmentOps::tAtLength(*this, length, accuracy, minT, maxT);
}

QPointF qCubicSegment2D::posAtLength(const double length) const
{
    // t does not advance evenly with arc length, so the distance must be converted before
    // evaluating.
    return posAtT(tAtLength(length));
}

QPointF qCubicSegment2D::tanAtLength(const double length) const
{
    return tanAtT(tAtLength(length));
}

std::pair<QPointF, QPointF> qCubicSegment2D::posAndTanAtLength(const double length) const
{
    return posAndTanAtT(tAtLength(length));
}

double qCubicSegment2D::minDistanceTo(const QPointF& p, const double minT, const double maxT,
                                      double* const tOut, QPointF* const posOut) const
{
    const double maxLen = lengthAtT(maxT);
    double curLen = lengthAtT(minT);
    double best = std::numeric_limits<double>::max();
    double bestT = 0;
    QPointF bestPos = mP0;
    bool last = false;
    for (int i = 0; i < kMaxWalkSteps; i++) {
        // The overshooting step is pulled back to the end of the range, so the end is examined
        // too. This also gives a reversed range one sample, at maxT.
        if (curLen > maxLen) {
            curLen = maxLen;
            last = true;
        }
        const double t = tAtLength(curLen);
        const QPointF pos = posAtT(t);
        const double dist = pointToLen(pos - p);
        if (dist < best) {
            best = dist;
            bestT = t;
            bestPos = pos;
            if (dist < 0.01)
                break;
        }
        if (last)
            break;
        // Moving along the curve by some length changes the distance to p by at most that length,
        // so no point within 0.8 * dist can be closer than 0.2 * dist. From 10 units away the walk
        // skips 8. Samples therefore crowd together near p and are sparse far from it, and the
        // result is the best sample, not a refined minimum.
        const double nextLen = curLen + 0.8 * dist;
        // A step that makes no progress (lost to rounding, or a distance that is not
        // a number) would repeat forever: examine the end of the range and stop.
        if (!(nextLen > curLen)) {
            if (!(curLen < maxLen))
                break;
            curLen = maxLen;
            last = true;
            continue;
        }
        curLen = nextLen;
    }
    if (tOut)
        *tOut = bestT;
    if (posOut)
        *posOut = bestPos;
    return best;
}

double qCubicSegment2D::minDistanceTo(const QPointF& p, double* const tOut,
                                      QPointF* const posOut) const
{
    return minDistanceTo(p, 0, 1, tOut, posOut);
}

double qCubicSegment2D::tValueForPointClosestTo(const QPointF& p) const
{
    // Left uninitialised because minDistanceTo writes a non-null tOut whatever the walk finds.
    double t;
    minDistanceTo(p, &t);
    return t;
}

double qCubicSegment2D::tAtPos(const QPointF& p) const
{
    return tValueForPointClosestTo(p);
}

std::pair<double, QPointF> qCubicSegment2D::closestPosAndT(const QPointF& p) const
{
    double t;
    QPointF pos;
    minDistanceTo(p, &t, &pos);
    return {t, pos};
}

qCubicSegment2D qCubicSegment2D::tFragment(const double minT, const double maxT) const
{
    // The shared helper is handed the evaluator and the end point, which here are posAtT and mP3.
    return CubicSegmentOps::tFragment(
        *this, minT, maxT, [this](const double t) { return posAtT(t); }, mP3);
}

qCubicSegment2D qCubicSegment2D::lenFragment(const double minLen, const double maxLen) const
{
    // Both lengths are measured from the start of the whole segment and become t values before the
    // cut.
    return tFragment(tAtLength(minLen), tAtLength(maxLen));
}

qCubicSegment2D qCubicSegment2D::lenFracFragment(const double minFrac, const double maxFrac) const
{
    // Fractions refer to arc length, not to t: on a curve 200 long, 0.25 to 0.5 selects the
    // stretch from 50 to 100.
    const double len = length();
    return lenFragment(minFrac * len, maxFrac * len);
}
