/*
 * Evaluates, splits, measures and searches a scalar cubic Bezier held as four values. The setters
 * drop the cached length, and length() measures it again through QPainterPath when next asked.
 * Conversions between length and t go to the shared CubicSegmentOps functions, and the
 * closest-value walk is built on them. The extreme searches take candidates from
 * solveDerivativeZero and compare them through valAtT. The stream operators carry the cached
 * length and its flag along with the values, so a loaded segment need not be measured again.
 */
#include "qcubicsegment1d.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "cubicsegmentops.h"
#include "exceptions.h"
#include "simplemath.h"

#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {
// The closest-value walk moves at least 0.008 per step while it goes on; this bounds
// the walk on absurdly long curves where such a step vanishes in the sum.
constexpr int kMaxWalkSteps = 1000000;

using CubicSegmentOps::clamp01;
} // namespace

qCubicSegment1D::qCubicSegment1D(const double p0, const double c1, const double c2, const double p1)
    : mP0(p0), mC1(c1), mC2(c2), mP1(p1)
{
}

// Each setter must clear the flag, because length() returns the cached number unchecked while the
// flag is set.
void qCubicSegment1D::setP0(const double p0)
{
    mP0 = p0;
    mLengthUpToDate = false;
}

void qCubicSegment1D::setC1(const double c1)
{
    mC1 = c1;
    mLengthUpToDate = false;
}

void qCubicSegment1D::setC2(const double c2)
{
    mC2 = c2;
    mLengthUpToDate = false;
}

void qCubicSegment1D::setP1(const double p1)
{
    mP1 = p1;
    mLengthUpToDate = false;
}

// The value travels the same distance in either direction, so a cached length stays valid and the
// flag is left alone.
void qCubicSegment1D::reverse()
{
    std::swap(mP0, mP1);
    std::swap(mC1, mC2);
}

qCubicSegment1D qCubicSegment1D::reverted() const
{
    qCubicSegment1D result(*this);
    result.reverse();
    return result;
}

// Bernstein form. t is not clamped here, so a t outside [0, 1] extrapolates. At t = 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8, so the values 0, 8, 8, 0 give 6.
double qCubicSegment1D::valAtT(const double t) const
{
    const double s = 1 - t;
    return s * s * s * mP0 + 3 * s * s * t * mC1 + 3 * s * t * t * mC2 + t * t * t * mP1;
}

std::pair<qCubicSegment1D, qCubicSegment1D> qCubicSegment1D::dividedAtT(double t) const
{
    // With t clamped to 0 or 1, one part collapses onto an end value and the other is the whole
    // segment.
    t = clamp01(t);
    const double a = 1 - t;
    // De Casteljau's construction: repeated interpolation yields the control values of both parts.
    // For 0, 2, 4, 6 at t = 0.5, q is 1, 3, 5, r is 2, 4 and s is 3, giving 0, 1, 2, 3 and 3, 4,
    // 5, 6. Both parts hold the same s, so they join without a gap.
    const double q0 = a * mP0 + t * mC1;
    const double q1 = a * mC1 + t * mC2;
    const double q2 = a * mC2 + t * mP1;
    const double r0 = a * q0 + t * q1;
    const double r1 = a * q1 + t * q2;
    const double s = a * r0 + t * r1;
    return {qCubicSegment1D(mP0, q0, r0, s), qCubicSegment1D(s, r1, q2, mP1)};
}

double qCubicSegment1D::minPointValue() const
{
    return qMin4(mP0, mC1, mC2, mP1);
}

// For t in [0, 1] the curve is a weighted average of the four values, so this bounds it from above
// without solving anything. The bound need not be reached: 0, 8, 8, 0 gives 8 here but maxValue()
// is 6.
double qCubicSegment1D::maxPointValue() const
{
    return qMax4(mP0, mC1, mC2, mP1);
}

qCubicSegment1D qCubicSegment1D::normalized() const
{
    // Scaling uses the control values rather than the curve's own extremes, so 10, 20, 30, 50
    // becomes 0, 0.25, 0.5, 1. A nearly flat segment would divide by almost zero and yields an
    // even ramp instead.
    const double min = minPointValue();
    const double range = maxPointValue() - min;
    if (isZero4Dec(range))
        return qCubicSegment1D(0, 1. / 3, 2. / 3, 1);
    return qCubicSegment1D((mP0 - min) / range, (mC1 - min) / range, (mC2 - min) / range,
                           (mP1 - min) / range);
}

void qCubicSegment1D::solveDerivativeZero(double& t1, double& t2, double& t3) const
{
    // Invalid candidates (not a number, infinite) are harmless: the extreme
    // searches always examine the end points first and keep the earlier of ties.
    const double a = 3 * mC1 - 3 * mC2 + mP1 - mP0;
    // A third of the derivative is a*t*t - 2*b*t + (mC1 - mP0), and d is b*b - a*(mC1 - mP0)
    // multiplied out. A negative d means no real turning point, and its root is not a number.
    const double b = 2 * mC1 - mC2 - mP0;
    const double d = mC1 * mC1 - mC2 * mP0 - mC2 * mC1 + mC2 * mC2 + mP0 * mP1 - mP1 * mC1;
    const double r = std::sqrt(d);
    t1 = clamp01((b + r) / a);
    t2 = clamp01((b - r) / a);
    // When a is zero the derivative is linear and the quadratic formula divides by zero; this is
    // the root for that case. For 0, 2, 2, 0 it gives 6 / 12 = 0.5, the top of the curve.
    t3 = clamp01((3 * mC2 - 2 * mP0 - mP1) / (6 * mC2 - 2 * mP0 - 4 * mP1));
}

double qCubicSegment1D::tWithSmallestValue() const
{
    // If neither control value lies below one of the ends, the smaller end is the lowest of all
    // four values and the curve cannot go under it. Equal ends give 0.
    if ((mC1 >= mP0 && mC2 >= mP0) || (mC1 >= mP1 && mC2 >= mP1)) {
        return mP0 > mP1 ? 1 : 0;
    }
    double t1, t2, t3;
    solveDerivativeZero(t1, t2, t3);
    double best = std::numeric_limits<double>::max();
    double bestT = 0;
    for (const double t : {0., 1., t1, t2, t3}) {
        const double val = valAtT(t);
        if (val < best) {
            best = val;
            bestT = t;
        }
    }
    return bestT;
}

double qCubicSegment1D::tWithBiggestValue() const
{
    // Mirror image of the test for the smallest value: with both control values at or below one
    // end, the larger end is the maximum.
    if ((mC1 <= mP0 && mC2 <= mP0) || (mC1 <= mP1 && mC2 <= mP1)) {
        return mP0 < mP1 ? 1 : 0;
    }
    double t1, t2, t3;
    solveDerivativeZero(t1, t2, t3);
    double best = std::numeric_limits<double>::lowest();
    double bestT = 0;
    for (const double t : {0., 1., t1, t2, t3}) {
        const double val = valAtT(t);
        if (val > best) {
            best = val;
            bestT = t;
        }
    }
    return bestT;
}

double qCubicSegment1D::minValue() const
{
    return valAtT(tWithSmallestValue());
}

double qCubicSegment1D::maxValue() const
{
    return valAtT(tWithBiggestValue());
}

void qCubicSegment1D::updateLength() const
{
    mLengthUpToDate = true;
    // The values are laid along the x axis with y at zero, so the path length counts travel in
    // both directions. A curve that rises and falls back has a positive length although its ends
    // are equal.
    QPainterPath path;
    path.moveTo(mP0, 0);
    path.cubicTo(mC1, 0, mC2, 0, mP1, 0);
    mCachedLength = path.length();
}

double qCubicSegment1D::length() const
{
    if (!mLengthUpToDate)
        updateLength();
    return mCachedLength;
}

double qCubicSegment1D::lengthAtT(const double t) const
{
    return CubicSegmentOps::lengthAtT(*this, t);
}

double qCubicSegment1D::lengthFracAtT(const double t) const
{
    return CubicSegmentOps::lengthFracAtT(*this, t);
}

double qCubicSegment1D::tAtLength(const double length) const
{
    return CubicSegmentOps::tAtLength(*this, length);
}

double qCubicSegment1D::tAtLength(const double length, const double accuracy, const double minT,
                                  const double maxT) const
{
    return CubicSegmentOps::tAtLength(*this, length, accuracy, minT, maxT);
}

double qCubicSegment1D::minDistanceTo(const double value, const double minT, const double maxT,
                                      double* const tOut, double* const valueOut) const
{
    const double maxLen = lengthAtT(maxT);
    double curLen = lengthAtT(minT);
    double best = std::numeric_limits<double>::max();
    double bestT = 0;
    double bestValue = mP0;
    // With an empty range the loop body does not run: the result is the largest double, with t 0
    // and the start value as outputs.
    for (int i = 0; i < kMaxWalkSteps && maxLen > curLen; i++) {
        const double t = tAtLength(curLen);
        const double x = valAtT(t);
        const double dist = std::abs(x - value);
        if (dist < best) {
            best = dist;
            bestT = t;
            bestValue = x;
            if (dist < 0.01)
                break;
        }
        // Over an arc length of dist the value changes by at most dist, so a step of 0.8 * dist
        // cannot jump past the target. On a steady rise from 0 towards 10 the distances run 10, 2,
        // 0.4, 0.08, 0.016, 0.0032, and the last ends the walk.
        const double nextLen = curLen + 0.8 * dist;
        // A step lost to rounding (or a distance that is not a number) makes no progress.
        if (!(nextLen > curLen))
            break;
        curLen = nextLen;
    }
    if (tOut)
        *tOut = bestT;
    if (valueOut)
        *valueOut = bestValue;
    return best;
}

double qCubicSegment1D::minDistanceTo(const double value, double* const tOut,
                                      double* const valueOut) const
{
    return minDistanceTo(value, 0, 1, tOut, valueOut);
}

qCubicSegment1D qCubicSegment1D::tFragment(const double minT, const double maxT) const
{
    return CubicSegmentOps::tFragment(
        *this, minT, maxT, [this](const double t) { return valAtT(t); }, mP1);
}

kWriteStream& operator<<(kWriteStream& dst, const qCubicSegment1D& seg)
{
    // The 48-byte image of the record: flag, 7 bytes of padding, length and values.
    const char flag[8] = {seg.mLengthUpToDate ? char(1) : char(0), 0, 0, 0, 0, 0, 0, 0};
    dst.write(flag, sizeof(flag));
    dst << seg.mCachedLength << seg.mP0 << seg.mC1 << seg.mC2 << seg.mP1;
    return dst;
}

kReadStream& operator>>(kReadStream& src, qCubicSegment1D& seg)
{
    // All eight bytes are consumed, padding included, so the doubles that follow line up with what
    // operator<< wrote.
    char flag[8];
    src.read(flag, sizeof(flag));
    double cachedLength;
    src >> cachedLength >> seg.mP0 >> seg.mC1 >> seg.mC2 >> seg.mP1;
    // A stored length is trusted only when it can be one; otherwise it is measured again.
    seg.mLengthUpToDate = flag[0] == 1 && std::isfinite(cachedLength) && cachedLength >= 0;
    seg.mCachedLength = seg.mLengthUpToDate ? cachedLength : 0;
    return src;
}
