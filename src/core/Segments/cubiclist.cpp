/*
 * Measures, cuts, smooths and intersects a contour held as a list of cubic segments, and builds
 * such lists from a path. Segments are taken to join end to start in list order. The closed flag
 * is set when segments are put in, while the length is summed on first request and then cached, so
 * code that changes the segments must drop the cached value. Fragments are located by length and
 * come back as new lists with a flag of their own. Line crossings go segment by segment through a
 * polynomial in t, whose roots within the segment give the points.
 */
#include "cubiclist.h"

#include "Graphics/kpath.h"
#include "pointhelpers.h"
#include "simplemath.h"

#include <algorithm>
#include <cmath>
#include <limits>

CubicList::CubicList(const QList<qCubicSegment2D>& segs) : mSegments(segs)
{
    updateClosed();
}

// The cached length is not taken over: the copy sums its own when first asked.
CubicList::CubicList(const CubicList& src) : mSegments(src.mSegments)
{
    updateClosed();
}

CubicList& CubicList::operator=(const CubicList& src)
{
    mSegments = src.mSegments;
    mTotalLengthUpToDate = false;
    mTotalLength = 0;
    updateClosed();
    return *this;
}

// Closedness is measured, not declared: ends less than 0.1 apart count as joined, so a contour
// from (0, 0) back to (0.05, 0) is closed. Operations that leave the outer end points alone need
// not call this again.
void CubicList::updateClosed()
{
    if (mSegments.isEmpty()) {
        mClosed = false;
        return;
    }
    mClosed = pointToLen(mSegments.first().p0() - mSegments.last().p3()) < 0.1;
}

double CubicList::getTotalLength()
{
    if (!mTotalLengthUpToDate)
        updateTotalLength();
    return mTotalLength;
}

void CubicList::updateTotalLength()
{
    mTotalLengthUpToDate = true;
    mTotalLength = 0;
    for (const auto& seg : mSegments)
        mTotalLength += seg.length();
}

namespace {
// No point of a segment is nearer to p than its control polygon's bounds.
double distanceToBounds(const qCubicSegment2D& seg, const QPointF& p)
{
    const QRectF r = qRectF4Points(seg.p0(), seg.c1(), seg.c2(), seg.p3());
    // At most one of the two differences is positive, and both are negative between the sides, so
    // a point inside the box gets distance 0.
    const double dx = std::max({r.left() - p.x(), 0., p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0., p.y() - r.bottom()});
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

// The t returned is local to the winning segment, whose index is not reported. An empty list gives
// the largest double, with t 0 and position (0, 0).
double CubicList::minDistanceTo(const QPointF& p, double* const tOut, QPointF* const posOut) const
{
    double best = std::numeric_limits<double>::max();
    double bestT = 0;
    QPointF bestPos(0, 0);
    for (const auto& seg : mSegments) {
        // A segment whose bounds are no nearer than the best cannot win, and its
        // closest-point walk is the expensive part.
        if (!(distanceToBounds(seg, p) < best))
            continue;
        double t;
        QPointF pos;
        const double dist = seg.minDistanceTo(p, &t, &pos);
        if (dist < best) {
            best = dist;
            bestT = t;
            bestPos = pos;
        }
    }
    if (tOut)
        *tOut = bestT;
    if (posOut)
        *posOut = bestPos;
    return best;
}

// Fractions are of the length, not of t, and are clamped to [0, 1]. With segments 10 and 30 long,
// 0.125 to 0.5 means lengths 5 to 20: the result starts 5 into the first segment and ends 10 into
// the second.
CubicList CubicList::getFragment(const double minFrac, const double maxFrac)
{
    if (minFrac > maxFrac)
        return CubicList();
    const double total = getTotalLength();
    // A contour without length has no positions to tell apart, so it is returned whole.
    if (isZero4Dec(total))
        return *this;
    const auto fracToLen = [total](const double frac) {
        if (frac > 1)
            return total;
        if (frac < 0)
            return 0.;
        return frac * total;
    };
    const double minLen = fracToLen(minFrac);
    const double maxLen = fracToLen(maxFrac);
    if (mSegments.isEmpty())
        return CubicList();

    int first = -1;
    int last = -1;
    double minT = 0;
    double maxT = 1;
    double curLen = 0;
    for (int i = 0; i < mSegments.count(); i++) {
        const auto& seg = mSegments.at(i);
        const double end = curLen + seg.length();
        // The strict comparison makes a start exactly on a joint begin with the following segment.
        // A start at the full length is passed by no segment and gives an empty list.
        if (first == -1 && end > minLen) {
            minT = seg.tAtLength(minLen - curLen);
            first = i;
        }
        if (end > maxLen) {
            maxT = seg.tAtLength(maxLen - curLen);
            last = i;
            break;
        }
        // When the end is the full length, no segment end exceeds it, and the last segment is
        // taken up to t = 1.
        if (i == mSegments.count() - 1) {
            last = i;
            maxT = 1;
            break;
        }
        curLen = end;
    }
    if (first == -1)
        return CubicList();
    QList<qCubicSegment2D> segs;
    // Both cuts fall in one segment here and must be made together: after a first division, the
    // other t would no longer refer to the same curve.
    if (first == last) {
        segs << mSegments.at(first).tFragment(minT, maxT);
    } else {
        segs << mSegments.at(first).dividedAtT(minT).second;
        for (int i = first + 1; i < last; i++)
            segs << mSegments.at(i);
        segs << mSegments.at(last).dividedAtT(maxT).first;
    }
    return CubicList(segs);
}

CubicList CubicList::getFragmentUnbound(const double minFrac, const double maxFrac)
{
    // Turns are counted in integers: fractions that are not finite have none.
    if (!std::isfinite(minFrac) || !std::isfinite(maxFrac))
        return CubicList();
    if (minFrac > maxFrac)
        return CubicList();
    // Whole turns are taken off both ends alike, which leaves the fragment the same on a periodic
    // contour: 5.25 to 6.5 becomes 0.25 to 1.5, and -0.25 to 0.5 becomes 0.75 to 1.5.
    const double shift = floor4Dec(minFrac);
    const double a = minFrac - shift;
    const double b = maxFrac - shift;
    // With both ends on whole turns the result is just repeated contours, 2 to 4 giving two; equal
    // ends give an empty list.
    if (isInteger4Dec(a) && isInteger4Dec(b)) {
        QList<qCubicSegment2D> segs;
        const int turns = qRound(b - a);
        for (int i = 0; i < turns; i++)
            segs << mSegments;
        return CubicList(segs);
    }
    // The fragment is made of a rest of the first turn, whole copies, and a beginning of the last
    // turn. For 0.75 to 2.25 the copies are 1.5 - 0.25 + 0.75 - 1 = 1, between the pieces 0.75 to
    // 1 and 0 to 0.25. For 0 to 1.5 the formula gives 0, and the full first turn raises it to 1.
    const double aWhole = std::floor(a);
    const double aPart = a - aWhole;
    const double bWhole = std::floor(b);
    const double bPart = b - bWhole;
    // Counted with the noise-forgiving floor: b - a is often a whole number give or take
    // a rounding error.
    int copies = static_cast<int>(floor4Dec((b - a) - bPart + aPart - 1));
    // A fragment starting on a whole turn takes that turn in full; shifted to start at 0,
    // every whole lower fraction behaves as 0 does.
    if (isZero4Dec(a) && b > 1)
        copies++;
    // Both ends lie in the same turn, so one ordinary cut does.
    if (aWhole == bWhole && copies <= 0)
        return getFragment(aPart, bPart);
    QList<qCubicSegment2D> segs;
    if (!isInteger4Dec(a))
        segs << getFragment(aPart, 1).segments();
    for (int i = 0; i < copies; i++)
        segs << mSegments;
    if (!isInteger4Dec(b))
        segs << getFragment(0, bPart).segments();
    return CubicList(segs);
}

QList<CubicList> CubicList::sMakeFromSkPath(const kPath& src)
{
    QList<CubicList> result;
    QList<qCubicSegment2D> segs;
    QPointF lastPt;
    kPath::Iter iter(src);
    kPoint pts[4];
    for (;;) {
        switch (iter.next(pts)) {
        case kPath::Verb::move:
            // A move ends the contour before it; moves with nothing drawn between them add no
            // list.
            if (!segs.isEmpty()) {
                result << CubicList(segs);
                segs.clear();
            }
            lastPt = pts[0].toQPointF();
            break;
        case kPath::Verb::line: {
            const QPointF e = pts[1].toQPointF();
            // A line becomes a cubic with its controls on its own end points.
            segs << qCubicSegment2D(lastPt, lastPt, e, e);
            lastPt = e;
        } break;
        case kPath::Verb::quad: {
            const QPointF q = pts[1].toQPointF();
            const QPointF e = pts[2].toQPointF();
            // Raises the degree without changing the curve: each control lies two thirds of the
            // way from its end to the quadratic's control. Along one axis, 0, 3, 6 becomes 0, 2,
            // 4, 6.
            segs << qCubicSegment2D(lastPt, lastPt + 2. / 3 * (q - lastPt), e + 2. / 3 * (q - e),
                                    e);
            lastPt = e;
        } break;
        case kPath::Verb::cubic: {
            const QPointF e = pts[3].toQPointF();
            segs << qCubicSegment2D(lastPt, pts[1].toQPointF(), pts[2].toQPointF(), e);
            lastPt = e;
        } break;
        case kPath::Verb::close:
            // The iterator reports the closing line before the close itself.
            break;
        case kPath::Verb::done:
            if (!segs.isEmpty())
                result << CubicList(segs);
            return result;
        }
    }
}

// Makes n cuts in each segment, so the count grows n + 1 times. The curve keeps its shape and
// outer ends, hence the closed flag stays valid.
void CubicList::subdivide(const int n)
{
    if (n < 1 || mSegments.isEmpty())
        return;
    QList<qCubicSegment2D> result;
    for (const auto& seg : mSegments) {
        const double partLen = seg.length() / (n + 1);
        const double t = seg.tAtLength(partLen);
        qCubicSegment2D rest = seg;
        for (int i = 0; i < n; i++) {
            const auto parts = rest.dividedAtT(t);
            result << parts.first;
            rest = parts.second;
        }
        result << rest;
    }
    mSegments = result;
    mTotalLengthUpToDate = false;
}

// Visits the nodes in order and adjusts the two controls around each. A segment's first control is
// settled at its start node but stored only when its end node is handled, and pending carries it
// until then.
void CubicList::opSmoothOut(const double smoothness)
{
    const int n = mSegments.count();
    if (n < 2)
        return;
    QPointF pending(0, 0);
    int prevId = -1;
    // In a closed contour the loop's first step writes the last segment, so the control at that
    // segment's start has to be worked out beforehand.
    if (mClosed) {
        const auto& beforeLast = mSegments.at(n - 2);
        const auto& last = mSegments.at(n - 1);
        QPointF before = beforeLast.c2();
        QPointF after = last.c1();
        gSmoothyAbsCtrlsForPtBetween(beforeLast.p0(), last.p0(), last.p3(), before, after,
                                     smoothness);
        pending = after;
        prevId = n - 1;
    }
    for (int i = 0; i < n; i++) {
        if (mClosed || i > 0) {
            // The non-const access may detach the implicitly shared list. Taking it before cur
            // keeps both references in the same array.
            auto& prev = mSegments[prevId];
            const auto& cur = mSegments.at(i);
            QPointF before = prev.c2();
            QPointF after = cur.c1();
            gSmoothyAbsCtrlsForPtBetween(prev.p0(), cur.p0(), cur.p3(), before, after, smoothness);
            prev.setC1(pending);
            prev.setC2(before);
            pending = after;
        } else {
            // The first node of an open contour has no neighbour before it, and its control stays
            // as it is.
            pending = mSegments.at(i).c1();
        }
        prevId = i;
    }
    if (!mClosed) {
        auto& last = mSegments.last();
        last.setC1(pending);
        // The open end has no next node to smooth against, so its handle is only shortened: at
        // smoothness 0.25, or -0.25, a handle 40 long becomes 30.
        last.setC2(last.p3() + (last.c2() - last.p3()) * (1 - std::abs(smoothness)));
    }
    mTotalLengthUpToDate = false;
}

// Sorts everything in pts from the line's first point towards its second, including points the
// caller already had there, and returns that whole count. A crossing at a joint can be found by
// both neighbouring segments.
int CubicList::lineIntersections(const QLineF& line, QList<QPointF>& pts) const
{
    if (isZero6Dec(line.length()))
        return 0;
    for (const auto& seg : mSegments)
        cubicBezierLine(seg, line, pts);
    const double dx = line.x2() - line.x1();
    const double dy = line.y2() - line.y1();
    // On a vertical line x cannot order the points, so y does.
    if (isZero6Dec(dx)) {
        std::sort(pts.begin(), pts.end(), dy > 0 ? ascendingY : descendingY);
    } else {
        std::sort(pts.begin(), pts.end(), dx > 0 ? ascendingX : descendingX);
    }
    return pts.count();
}

// Sets x = y - a / 3 to remove the square term, then compares r² with q³ to choose the case. Only
// x0 is written when 1 is returned; three roots come in ascending order, repeated ones included.
int polySolveCubic(double a, double b, double c, double* x0, double* x1, double* x2)
{
    const double q = (a * a - 3 * b) / 9;
    const double r = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
    if (r == 0 && q == 0) {
        *x0 = *x1 = *x2 = -a / 3;
        return 3;
    }
    // Both sides scaled alike; a comparison with not-a-number counts as different.
    const double CR2 = 729 * (54 * r) * (54 * r);
    const double CQ3 = 2916 * (9 * q) * (9 * q) * (9 * q);
    if (!(CR2 == CQ3)) {
        // One real root: for x³ - 1, q is 0 and r is -0.5, so A is 1 and the root is 1.
        // Not-a-number input also ends here, because the comparisons are negated, and yields one
        // not-a-number root that cubicBezierLine drops.
        if (!(CQ3 > CR2)) {
            const double A = std::cbrt(std::abs(r) + std::sqrt(r * r - q * q * q));
            const double m = r >= 0 ? -1 : 1;
            *x0 = q / (A * m) + A * m - a / 3;
            return 1;
        }
        // Three distinct roots through the cosine. For x³ - 6x² + 11x - 6, q is 1/3 and r is 0,
        // theta is a right angle, and the formulas give 1, 3 and 2, which the swaps put in order.
        const double sgnR = r >= 0 ? 1 : -1;
        const double theta = std::acos(sgnR * std::sqrt(r * r / (q * q * q)));
        const double sqrtQ = std::sqrt(q);
        *x0 = -2 * sqrtQ * std::cos(theta / 3) - a / 3;
        *x1 = -2 * sqrtQ * std::cos((theta + 2 * M_PI) / 3) - a / 3;
        *x2 = -2 * sqrtQ * std::cos((theta - 2 * M_PI) / 3) - a / 3;
        if (*x0 > *x1)
            std::swap(*x0, *x1);
        if (*x2 < *x1) {
            std::swap(*x1, *x2);
            if (*x1 < *x0)
                std::swap(*x0, *x1);
        }
        return 3;
    }
    // Here r² equals q³ and two roots coincide. For x³ - 3x + 2, q and r are both 1, giving -2, 1
    // and 1.
    const double sqrtQ = std::sqrt(q);
    if (r > 0) {
        *x0 = -2 * sqrtQ - a / 3;
        *x1 = *x2 = sqrtQ - a / 3;
    } else {
        *x0 = *x1 = -sqrtQ - a / 3;
        *x2 = 2 * sqrtQ - a / 3;
    }
    return 3;
}

namespace {
bool lineCrossesRect(const QLineF& line, const QRectF& r)
{
    // Covers a line that ends inside the box and may reach no edge. A box without width or height
    // contains no point for Qt, so a flat segment is found through the edges below.
    if (r.contains(line.p1()) || r.contains(line.p2()))
        return true;
    const QLineF edges[] = {{r.topLeft(), r.topRight()},
                            {r.topRight(), r.bottomRight()},
                            {r.bottomRight(), r.bottomLeft()},
                            {r.bottomLeft(), r.topLeft()}};
    for (const auto& edge : edges) {
        if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

// Real roots of p3 t^3 + p2 t^2 + p1 t + p0 = 0. A leading coefficient that vanishes
// next to the others (a segment parallel to the line) drops the degree instead of
// dividing by it.
int solvePolynomial(const double p3, const double p2, const double p1, const double p0,
                    double roots[3])
{
    const double scale = std::max({std::abs(p3), std::abs(p2), std::abs(p1), std::abs(p0)});
    // Relative to the largest coefficient, so the result does not depend on the line's length. If
    // all are zero, each is negligible and no root is returned.
    const auto negligible = [scale](const double v) { return std::abs(v) <= 1e-12 * scale; };
    if (!negligible(p3)) {
        return polySolveCubic(p2 / p3, p1 / p3, p0 / p3, &roots[0], &roots[1], &roots[2]);
    }
    if (!negligible(p2)) {
        const double disc = p1 * p1 - 4 * p2 * p0;
        if (disc < 0)
            return 0;
        const double sq = std::sqrt(disc);
        roots[0] = (-p1 - sq) / (2 * p2);
        roots[1] = (-p1 + sq) / (2 * p2);
        // A negative p2 turns the order round.
        if (roots[0] > roots[1])
            std::swap(roots[0], roots[1]);
        return 2;
    }
    // Constant along the line's normal: the segment lies on the line or misses it,
    // and has no crossing points either way.
    if (negligible(p1))
        return 0;
    roots[0] = -p0 / p1;
    return 1;
}
} // namespace

int cubicBezierLine(const qCubicSegment2D& seg, const QLineF& line, QList<QPointF>& pts)
{
    // The curve stays within the bounds of its control points, so a line that misses them needs no
    // solving.
    const QRectF bounds = qRectF4Points(seg.p0(), seg.c1(), seg.c2(), seg.p3());
    if (!lineCrossesRect(line, bounds))
        return 0;

    // The line as nx x + ny y + w = 0. From (0, 2) to (10, 2) this gives 0, -10 and 20, which
    // holds exactly where y is 2.
    const double nx = line.y2() - line.y1();
    const double ny = line.x1() - line.x2();
    const double w = (line.y1() - line.y2()) * line.x1() + (line.x2() - line.x1()) * line.y1();

    // The segment as a polynomial in t, k3 t³ + k2 t² + k1 t + k0. Put into the line's equation,
    // it leaves one cubic in t; w does not depend on t and so joins P0 alone.
    const QPointF k3 = -seg.p0() + 3 * seg.c1() - 3 * seg.c2() + seg.p3();
    const QPointF k2 = 3 * seg.p0() - 6 * seg.c1() + 3 * seg.c2();
    const QPointF k1 = -3 * seg.p0() + 3 * seg.c1();
    const QPointF k0 = seg.p0();
    const double P3 = nx * k3.x() + ny * k3.y();
    const double P2 = nx * k2.x() + ny * k2.y();
    const double P1 = nx * k1.x() + ny * k1.y();
    const double P0 = nx * k0.x() + ny * k0.y() + w;

    double roots[3];
    const int n = solvePolynomial(P3, P2, P1, P0, roots);
    int added = 0;
    for (int i = 0; i < n; i++) {
        const double t = roots[i];
        if (!std::isfinite(t))
            continue;
        // Roots outside [0, 1] belong to the curve's continuation past its ends; the ends
        // themselves count.
        if (t < 0 || t > 1)
            continue;
        bool repeated = false;
        for (int j = 0; j < i; j++) {
            if (isZero6Dec(t - roots[j]))
                repeated = true;
        }
        if (repeated)
            break;
        pts << seg.posAtT(t);
        added++;
    }
    return added;
}

// These four comparisons are strict, as std::sort requires: equal coordinates compare false both
// ways.
bool ascendingX(const QPointF& a, const QPointF& b)
{
    return a.x() < b.x();
}
bool descendingX(const QPointF& a, const QPointF& b)
{
    return a.x() > b.x();
}
bool ascendingY(const QPointF& a, const QPointF& b)
{
    return a.y() < b.y();
}
bool descendingY(const QPointF& a, const QPointF& b)
{
    return a.y() > b.y();
}
