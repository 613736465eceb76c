/*
 * Does the geometry of cubic curves and of the controls around a path node: evaluates and inverts
 * cubics, derives or reshapes controls, fits curves to samples and takes paths apart. Nothing is
 * kept between calls; results come back by value, through reference parameters or appended to the
 * caller's list. The scalar solvers handle one coordinate: the closest-value search gathers
 * candidate parameters from turning points, roots and ends, then compares them by value. The path
 * walks raise quads to cubics where one curve form is wanted. Control functions exist for QPointF
 * in double and for kPoint in float.
 */
#include "pointhelpers.h"

#include "cubicsegmentops.h"
#include "exceptions.h"
#include "simplemath.h"

#include <QPainter>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>

namespace {
using CubicSegmentOps::clamp01;
using CubicSegmentOps::kMaxBisectionSteps;

// How close to its target gTFromX lands, in the units of the curve (frames).
constexpr double kTFromXTolerance = 1e-7;

// The value of a cubic at t. A library function called from inside the library is not
// inlined (it could be replaced at load time), and the t-for-x solver runs it in a loop
// for every number read between keys.
inline double cubicAt(const qCubicSegment1D& seg, const double t)
{
    const double s = 1 - t;
    return seg.p0() * s * s * s + 3 * seg.c1() * s * s * t + 3 * seg.c2() * s * t * t +
           seg.p1() * t * t * t;
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}
} // namespace

double gCubicValueAtT(const qCubicSegment1D& seg, const double t)
{
    return cubicAt(seg, t);
}

QPointF gCubicValueAtT(const qCubicSegment2D& seg, const double t)
{
    return QPointF(gCubicValueAtT(xSeg(seg), t), gCubicValueAtT(ySeg(seg), t));
}

qCubicSegment1D xSeg(const qCubicSegment2D& seg)
{
    return seg.xSeg();
}

qCubicSegment1D ySeg(const qCubicSegment2D& seg)
{
    return seg.ySeg();
}

// Finds t by narrowing the bracket [a, b], which takes x to rise with t: a value above the target
// moves the upper bound down, one below it moves the lower bound up. A NaN target has no answer
// and gives the middle. When p1 > p0, an x outside [p0, p1] gives the nearer end.
double gTFromX(const qCubicSegment1D& seg, const double x)
{
    if (std::isnan(x))
        return 0.5;
    // Newton steps kept inside a bisection bracket: every number read between keys runs
    // this, and Newton gets far closer in a few steps than halving does in fourteen
    double a = 0;
    double b = 1;
    const double span = seg.p1() - seg.p0();
    // The first guess treats the curve as a straight line. For values 0, 0, 1, 1 and x = 0.2 it is
    // t = 0.2, where the curve is at 0.104; the slope there is 0.96, so the Newton step goes to
    // 0.2 + 0.096 / 0.96 = 0.3.
    double t = span > 0 ? qBound(0., (x - seg.p0()) / span, 1.) : 0.5;
    for (int i = 0; i < kMaxBisectionSteps; i++) {
        const double diff = cubicAt(seg, t) - x;
        // Written as a negation so that a NaN difference also ends the loop.
        if (!(std::abs(diff) > kTFromXTolerance))
            return t;
        if (diff > 0)
            b = t;
        else
            a = t;
        const double s = 1 - t;
        // The derivative of the cubic at t, built from the differences of neighbouring control
        // values.
        const double d = 3 * (s * s * (seg.c1() - seg.p0()) + 2 * s * t * (seg.c2() - seg.c1()) +
                              t * t * (seg.p1() - seg.c2()));
        // A flat spot has no Newton step; -1 lies outside the bracket and so forces the halving
        // below.
        double next = d != 0 ? t - diff / d : -1;
        // Also true for a NaN step. Requiring the step to be strictly inside the bracket keeps
        // Newton from leaving it or stalling on a bound.
        if (!(next > a && next < b))
            next = 0.5 * (a + b);
        t = next;
    }
    return t;
}

// Gives two pieces even when x is out of reach: the piece on the far side then collapses to the
// end value and the other is the whole segment. With values 0, 0, 1, 1 and x = 1.5, t is 1 and the
// second piece is 1, 1, 1, 1. tOut may be null.
std::pair<qCubicSegment1D, qCubicSegment1D> gDividedAtX(const qCubicSegment1D& seg, const double x,
                                                        double* const tOut)
{
    // The curve stays within the span of its four control values, so an x outside that span cannot
    // be reached and needs no solving.
    const double lo = qMin4(seg.p0(), seg.c1(), seg.c2(), seg.p1());
    const double hi = qMax4(seg.p0(), seg.c1(), seg.c2(), seg.p1());
    double t;
    std::pair<qCubicSegment1D, qCubicSegment1D> result;
    if (x < lo || isZero4Dec(x - lo)) {
        t = 0;
        const double p0 = seg.p0();
        result = {qCubicSegment1D(p0, p0, p0, p0), seg};
    } else if (x > hi || isZero4Dec(x - hi)) {
        t = 1;
        const double p1 = seg.p1();
        result = {seg, qCubicSegment1D(p1, p1, p1, p1)};
    } else {
        t = gTFromX(seg, x);
        result = seg.dividedAtT(t);
    }
    if (tOut)
        *tOut = t;
    return result;
}

// Rearranges the cubic's formula for its first control, given the value wanted at t. With p0 = 0,
// p2 = p3 = 1, t = 0.5 and value = 0.5, the known terms add up to 0.5 and the control is 0.
double gSolveForP1(const double p0, const double p2, const double p3, const double t,
                   const double value)
{
    // Near t = 0 or t = 1 the control has almost no weight and the divisor below goes to zero, so
    // such a t is refused.
    if (isZero4Dec(t * t - t))
        RuntimeThrow("Cannot solve with t*t == t.");
    const double s = 1 - t;
    return (value - p0 * s * s * s - 3 * p2 * s * t * t - p3 * t * t * t) / (3 * s * s * t);
}

// The counterpart of gSolveForP1 for the second control, whose weight is 3 * s * t * t; it refuses
// the same t.
double gSolveForP2(const double p0, const double p1, const double p3, const double t,
                   const double value)
{
    if (isZero4Dec(t * t - t))
        RuntimeThrow("Cannot solve with t*t == t.");
    const double s = 1 - t;
    return (value - p0 * s * s * s - 3 * p1 * s * s * t - p3 * t * t * t) / (3 * s * t * t);
}

double get1DAccuracyValue(const double x0, const double x1, const double x2, const double x3)
{
    return qMax4(x0, x1, x2, x3) - qMin4(x0, x1, x2, x3);
}

QPointF symmetricToPos(const QPointF& toMirror, const QPointF& mirrorCenter)
{
    return 2 * mirrorCenter - toMirror;
}

// Puts the result on the opposite side of the center from toMirror, at newLen instead of the
// original distance.
QPointF symmetricToPosNewLen(const QPointF& toMirror, const QPointF& mirrorCenter,
                             const double newLen)
{
    return mirrorCenter - scalePointToNewLen(toMirror - mirrorCenter, newLen);
}

bool gIsSymmetric(const QPointF& c0, const QPointF& node, const QPointF& c2, const double tolerance)
{
    return pointToLen(symmetricToPos(c0, node) - c2) < tolerance;
}

// Compares directions only: c0 is mirrored at c2's own distance from the node. Controls at (-3, 0)
// and (6, 0) around (0, 0) are smooth, though not symmetric.
bool gIsSmooth(const QPointF& c0, const QPointF& node, const QPointF& c2, const double tolerance)
{
    const QPointF mirrored = symmetricToPosNewLen(c0, node, pointToLen(c2 - node));
    return pointToLen(mirrored - c2) < tolerance;
}

// A disabled control, or one lying on the node, has no direction to compare and makes a corner.
// Symmetric is tested before smooth because symmetric controls would pass the smooth test too.
CtrlsMode gGuessCtrlsMode(const QPointF& c0, const QPointF& node, const QPointF& c2,
                          const bool c0Enabled, const bool c2Enabled)
{
    if (!c0Enabled || !c2Enabled)
        return CtrlsMode::corner;
    if (isZero2Dec(pointToLen(c0 - node)))
        return CtrlsMode::corner;
    if (isZero2Dec(pointToLen(c2 - node)))
        return CtrlsMode::corner;
    if (gIsSymmetric(c0, node, c2, 0.01))
        return CtrlsMode::symmetric;
    if (gIsSmooth(c0, node, c2, 0.01))
        return CtrlsMode::smooth;
    return CtrlsMode::corner;
}

// Mirrors c2 to c0's side and averages the two by length, then mirrors the average back. With the
// node at 0, c0 at -3 and c2 at 1, the average is (3 * -3 + 1 * -1) / 4 = -2.5, so the controls
// become -2.5 and 2.5. Both inputs are read before a result is written, so the results may be the
// same variables as c0 and c2.
void gGetCtrlsSymmetricPos(const QPointF& c0, const QPointF& node, const QPointF& c2,
                           QPointF& resultC0, QPointF& resultC2)
{
    const QPointF mirrored = 2 * node - c2;
    const double d2 = pointToLen(mirrored - node);
    const double d0 = pointToLen(c0 - node);
    // Both controls lie on the node; dividing by the summed lengths would fail.
    if (isZero4Dec(d0 + d2)) {
        resultC0 = node;
        resultC2 = node;
        return;
    }
    // The longer control weighs more.
    const QPointF newC0 = (d0 * c0 + d2 * mirrored) / (d0 + d2);
    resultC0 = newC0;
    resultC2 = 2 * node - newC0;
}

// Finds a shared direction with the same weighted average as the symmetric version, but each
// control keeps its own length as projected on that line. Controls already in line, at -3 and 1
// around a node at 0, therefore stay as they are.
void gGetCtrlsSmoothPos(const QPointF& c0, const QPointF& node, const QPointF& c2,
                        QPointF& resultC0, QPointF& resultC2)
{
    const QPointF mirrored = 2 * node - c2;
    const double d2 = pointToLen(mirrored - node);
    const double d0 = pointToLen(c0 - node);
    if (isZero4Dec(d0 + d2)) {
        resultC0 = node;
        resultC2 = node;
        return;
    }
    const QPointF dir = scalePointToNewLen((d0 * c0 + d2 * mirrored) / (d0 + d2) - node, 1);
    // Both projections are taken before the results are written, as the results may alias c0 and
    // c2. The absolute value keeps each control on its own side of the node.
    const double a0 = std::abs(dot(c0 - node, dir));
    const double a2 = std::abs(dot(c2 - node, dir));
    resultC0 = node + a0 * dir;
    resultC2 = node - a2 * dir;
}

namespace {
// Blends the controls towards none (smoothness -1), as they are (0) or the
// smoothest ones (1), in the precision of the point type.
template <class Point, class Scalar>
void smoothyCtrls(const Point& prev, const Point& point, const Point& next, Point& c0, Point& c2,
                  Scalar smoothness)
{
    if (smoothness > Scalar(1))
        smoothness = Scalar(1);
    if (smoothness < Scalar(-1)) {
        c0 = point;
        c2 = point;
    } else if (smoothness <= Scalar(0)) {
        // Shrinks both offsets by the same factor: smoothness -0.25 leaves 75% of each and -1
        // leaves none.
        c0 = point + (c0 - point) * (Scalar(1) + smoothness);
        c2 = point + (c2 - point) * (Scalar(1) + smoothness);
    } else {
        Point m0, m2;
        // Point selects the QPointF or the kPoint overload. The smoothest controls go to locals
        // because the blend still needs the incoming c0 and c2.
        gGetMaxSmoothAbsCtrlsForPtBetween(prev, point, next, m0, m2);
        c0 = point + (c0 - point) * (Scalar(1) - smoothness) + (m0 - point) * smoothness;
        c2 = point + (c2 - point) * (Scalar(1) - smoothness) + (m2 - point) * smoothness;
    }
}
} // namespace

// Lays both controls on the line through the node at right angles to the bisector of the
// directions to its neighbours, each at half the distance to its neighbour. For prev (-10, 0),
// node (0, 0) and next (0, 4), c2 is 2 units along the diagonal (1, 1) and c0 is 5 units the
// opposite way.
void gGetMaxSmoothAbsCtrlsForPtBetween(const QPointF& prev, const QPointF& point,
                                       const QPointF& next, QPointF& c0, QPointF& c2)
{
    const QPointF u0 = scalePointToNewLen(prev - point, 1);
    const QPointF u2 = scalePointToNewLen(next - point, 1);
    const QPointF b = (u0 + u2) * 0.5;
    QPointF dir(b.y(), -b.x());
    // A bisector has two perpendiculars; c2 must take the one that does not lean towards prev, or
    // the curve would loop at the node.
    if (dot(prev - point, dir) > 0)
        dir = QPointF(-b.y(), b.x());
    // The first offset comes from the already scaled second one, so a node on its
    // next neighbour gets both controls on the node.
    const QPointF c2Off = scalePointToNewLen(dir, 0.5 * pointToLen(point - next));
    const QPointF c0Off = scalePointToNewLen(-c2Off, 0.5 * pointToLen(point - prev));
    c2 = point + c2Off;
    c0 = point + c0Off;
}

// Here c0 and c2 are input as well as output: the blend starts from the controls they hold.
void gSmoothyAbsCtrlsForPtBetween(const QPointF& prev, const QPointF& point, const QPointF& next,
                                  QPointF& c0, QPointF& c2, const double smoothness)
{
    smoothyCtrls(prev, point, next, c0, c2, smoothness);
}

namespace {
// The cubic in powers of t is a t^3 + 3 L t^2 + 3 K t + p0. A third of its derivative is a t^2 + 2
// L t + K, and M is a quarter of that quadratic's discriminant. For values 0, 0, 1, 1: a = -2, L =
// 1, K = 0, G = 2 and M = 1.
struct CubicCoefficients
{
    double a; // t^3 coefficient
    double L;
    double K;
    double G;
    double M;
};

CubicCoefficients cubicCoefficients(const qCubicSegment1D& seg)
{
    const double p0 = seg.p0();
    const double c1 = seg.c1();
    const double c2 = seg.c2();
    const double p1 = seg.p1();
    CubicCoefficients k;
    k.a = p1 - 3 * c2 + 3 * c1 - p0;
    k.L = p0 - 2 * c1 + c2;
    k.K = c1 - p0;
    k.G = -k.a;
    k.M = k.L * k.L - k.a * k.K;
    return k;
}

// The ends are left out here because both solvers append 0 and 1 themselves.
void appendIfInside(const double t, QList<double>* const list)
{
    // Not-a-number and infinite candidates fail both tests.
    if (t > 0 && t < 1)
        list->append(t);
}

// Cardano's formula in complex numbers, since three real roots pass through complex intermediates.
// For values 0, 0, 1, 1 and x = 0.5, W is 0 and the roots come out as -0.366, 1.366 and 0.5, of
// which only 0.5 is kept.
void appendRootCandidates(const qCubicSegment1D& seg, const double x, QList<double>* const list)
{
    using Complex = std::complex<double>;
    const auto k = cubicCoefficients(seg);
    const double W = 2 * k.L * k.L * k.L - 3 * k.a * k.L * k.K + k.a * k.a * (seg.p0() - x);
    const Complex disc = std::sqrt(Complex(W * W - 4 * k.M * k.M * k.M, 0));
    const Complex u3 = (Complex(-W, 0) + disc) * 0.5;
    const Complex u = std::pow(u3, 1. / 3);
    const Complex omega(-0.5, std::sqrt(3.) * 0.5);
    Complex omegaK(1, 0);
    for (int i = 0; i < 3; i++) {
        const Complex wu = omegaK * u;
        const Complex root = (Complex(-k.L, 0) + wu + Complex(k.M, 0) / wu) / k.a;
        appendIfInside(root.real(), list);
        // Multiplying by a complex cube root of one steps through the three cube roots of u3, and
        // so through the three roots of the cubic.
        omegaK *= omega;
    }
}
} // namespace

// Appends without clearing the list. The ends are added whether or not the curve equals x there,
// and a complex root leaves its real part, so entries are candidates to be checked by evaluating
// the curve.
void solveOnSegmnet(const qCubicSegment1D& seg, const double x, QList<double>* const list)
{
    appendRootCandidates(seg, x, list);
    list->append(0);
    list->append(1);
}

// Adds the turning points to the root candidates: where the curve does not reach x, the closest
// value lies at a turning point or an end.
void solveClosestToSegment(const qCubicSegment1D& seg, const double x, QList<double>* const list)
{
    using Complex = std::complex<double>;
    const auto k = cubicCoefficients(seg);
    const Complex E = std::sqrt(Complex(k.M, 0));
    // The turning points are (L - sqrt(M)) / G and (L + sqrt(M)) / G. With M negative there are
    // none, and the real part left over is merely one more candidate for the caller to compare.
    appendIfInside(((Complex(k.L, 0) - E) / k.G).real(), list);
    appendIfInside(((Complex(k.L, 0) + E) / k.G).real(), list);
    appendRootCandidates(seg, x, list);
    list->append(0);
    list->append(1);
}

// Evaluates the curve at each candidate and keeps the nearest value; on a tie the earlier
// candidate wins. For values 0, 0, 1, 1 and x = 2 the end t = 1 wins with value 1 and error 1. A
// NaN x matches nothing, which leaves t = 0, the start value and the largest double as error. Both
// output pointers may be null.
double gGetClosestTValueOnBezier(const qCubicSegment1D& seg, const double x,
                                 double* const bestValue, double* const error)
{
    QList<double> candidates;
    solveClosestToSegment(seg, x, &candidates);
    double bestDist = std::numeric_limits<double>::max();
    double bestT = 0;
    double bestVal = seg.p0();
    for (const double t : candidates) {
        const double v = gCubicValueAtT(seg, t);
        const double d = std::abs(v - x);
        if (d < bestDist) {
            bestDist = d;
            bestT = t;
            bestVal = v;
        }
    }
    if (bestValue)
        *bestValue = bestVal;
    if (error)
        *error = bestDist;
    return bestT;
}

QPointF gGetClosestPointOnLineSegment(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF ab = b - a;
    const double lenSq = dot(ab, ab);
    // A zero-length segment has a single point.
    if (lenSq <= 0)
        return a;
    // The projection of p on the line as a fraction of ab; outside [0, 1] the nearer end is
    // closest. From (0, 0) to (10, 0), p = (4, 3) gives r = 0.4 and the point (4, 0).
    const double r = dot(p - a, ab) / lenSq;
    if (r < 0)
        return a;
    if (r > 1)
        return b;
    return a + r * ab;
}

// Tries only the sides that the point lies beyond, at most one horizontal and one vertical. A
// point inside the rect or on its border tries none: the result stays (0, 0) and the distance the
// largest double. dist may be null.
QPointF gClosestPointOnRect(const QRectF& rect, const QPointF& point, double* const dist)
{
    const double left = rect.x();
    const double top = rect.y();
    const double right = rect.x() + rect.width();
    const double bottom = rect.y() + rect.height();
    QPointF best(0, 0);
    double bestDist = std::numeric_limits<double>::max();
    const auto consider = [&](const QPointF& a, const QPointF& b) {
        const QPointF candidate = gGetClosestPointOnLineSegment(a, b, point);
        const double d = pointToLen(candidate - point);
        if (d < bestDist) {
            bestDist = d;
            best = candidate;
        }
    };
    if (point.y() > bottom)
        consider({left, bottom}, {right, bottom});
    else if (point.y() < top)
        consider({left, top}, {right, top});
    if (point.x() > right)
        consider({right, top}, {right, bottom});
    else if (point.x() < left)
        consider({left, bottom}, {left, top});
    if (dist)
        *dist = bestDist;
    return best;
}

// Splits the segment at t by repeated interpolation (de Casteljau), so the two new segments trace
// the old curve. With positions 0, 2, 4, 6 on one axis and t = 0.5, the first round gives 1, 3, 5,
// the second 2, 4 and the node lands on 3. prevC2 and nextC0 are read and then replaced; c0, p and
// c2 are only written.
void gGetValuesForNodeInsertion(const QPointF& prevP, QPointF& prevC2, QPointF& c0, QPointF& p,
                                QPointF& c2, QPointF& nextC0, const QPointF& nextP, double t)
{
    t = clamp01(t);
    const double u = 1 - t;
    const QPointF q1 = u * prevP + t * prevC2;
    const QPointF q2 = u * prevC2 + t * nextC0;
    const QPointF q3 = u * nextC0 + t * nextP;
    const QPointF r1 = u * q1 + t * q2;
    const QPointF r2 = u * q2 + t * q3;
    const QPointF s = u * r1 + t * r2;
    // Writing waits until here because the interpolation reads the old prevC2 and nextC0.
    prevC2 = q1;
    c0 = r1;
    p = s;
    c2 = r2;
    nextC0 = q3;
}

// Undoes gGetValuesForNodeInsertion for the same t by solving its first round for the old outer
// controls. Continuing that example, prevC2 = (1 - 0.5 * 0) / 0.5 = 2 and nextC0 = (0.5 * 6 - 5) /
// -0.5 = 4.
void gGetValuesForNodeRemoval(const QPointF& prevP, QPointF& prevC2, const QPointF& c0,
                              const QPointF& p, const QPointF& c2, QPointF& nextC0,
                              const QPointF& nextP, double t)
{
    Q_UNUSED(p)
    t = clamp01(t);
    // At either end one of the divisions below would be by zero. An insertion at t = 0 leaves the
    // old prevC2 in c2, and one at t = 1 leaves the old nextC0 in c0, so it is taken from there;
    // the other outer control was not changed.
    if (isZero6Dec(t)) {
        prevC2 = c2;
    } else if (isOne6Dec(t)) {
        nextC0 = c0;
    } else {
        prevC2 = (prevC2 + (t - 1) * prevP) / t;
        nextC0 = (t * nextP - nextC0) / (t - 1);
    }
}

namespace {
// One least-squares step for each control with the other held; a control whose
// weights sum to zero (no usable sample) keeps its value.
qCubicSegment2D leastSquareControls(const qCubicSegment2D& seg, const int count,
                                    const std::function<QPointF(int)>& pointAt,
                                    const std::function<double(int)>& tAt)
{
    const QPointF p0 = seg.p0();
    const QPointF c1 = seg.c1();
    const QPointF c2 = seg.c2();
    const QPointF p3 = seg.p3();
    QPointF num1(0, 0), num2(0, 0);
    double den1 = 0, den2 = 0;
    for (int i = 0; i < count; i++) {
        const double t = tAt(i);
        const QPointF P = pointAt(i);
        const double s = 1 - t;
        const double b0 = s * s * s;
        const double b3 = t * t * t;
        // What the sample leaves after the other terms of the cubic are subtracted, weighted by
        // this control's s * s * t. Samples at t = 0 or t = 1 weigh nothing, as the controls do
        // not affect the ends.
        num1 += s * s * t * (P - p0 * b0 - 3 * c2 * s * t * t - p3 * b3);
        den1 += 3 * t * t * s * s * s * s;
        num2 += s * t * t * (P - p0 * b0 - 3 * c1 * s * s * t - p3 * b3);
        den2 += 3 * s * s * t * t * t * t;
    }
    // Each new control is computed against the old value of the other, so a further pass can bring
    // the fit closer.
    const QPointF newC1 = std::isfinite(den1) && den1 != 0 ? num1 / den1 : c1;
    const QPointF newC2 = std::isfinite(den2) && den2 != 0 ? num2 / den2 : c2;
    return qCubicSegment2D(p0, newC1, newC2, p3);
}
} // namespace

// Sample i belongs to parameter ts[i], so ts needs at least as many entries as vs.
qCubicSegment2D gBezierLeastSquareV1V2(const qCubicSegment2D& seg, const QList<QPointF>& vs,
                                       const QList<double>& ts)
{
    return leastSquareControls(
        seg, vs.count(), [&vs](int i) { return vs.at(i); }, [&ts](int i) { return ts.at(i); });
}

// Fits the samples minVs to maxVs, both included, at evenly spaced parameters: 3 to 7 gives five
// samples at 0, 0.25, 0.5, 0.75 and 1. Fewer than two would leave no range to divide by, so the
// segment is returned as it was.
qCubicSegment2D gBezierLeastSquareV1V2(const qCubicSegment2D& seg, const QList<QPointF>& vs,
                                       const int minVs, const int maxVs)
{
    const int count = maxVs - minVs + 1;
    if (count < 2)
        return qCubicSegment2D(seg.p0(), seg.c1(), seg.c2(), seg.p3());
    const double range = maxVs - minVs;
    return leastSquareControls(
        seg, count, [&vs, minVs](int i) { return vs.at(minVs + i); },
        [range](int i) { return i / range; });
}

// Points both controls along the chord from prev to next, with half the chord times smoothness as
// length, each capped at half the distance to its own neighbour. On one axis with prev -10, node
// 0, next 2 and smoothness 1, the offsets -6 and 6 are cut to -5 and 1. The incoming values of c0
// and c2 are not read.
void gGetSmoothAbsCtrlsForPtBetween(const kPoint& prev, const kPoint& point, const kPoint& next,
                                    kPoint& c0, kPoint& c2, const float smoothness)
{
    const kPoint v = (next - prev) * 0.5f * smoothness;
    kPoint c0Off = -v;
    const float maxC0 = 0.5f * (point - prev).length();
    if (c0Off.length() > maxC0)
        c0Off.setLength(maxC0);
    kPoint c2Off = v;
    const float maxC2 = 0.5f * (point - next).length();
    if (c2Off.length() > maxC2)
        c2Off.setLength(maxC2);
    c0 = point + c0Off;
    c2 = point + c2Off;
}

void gGetMaxSmoothAbsCtrlsForPtBetween(const kPoint& prev, const kPoint& point, const kPoint& next,
                                       kPoint& c0, kPoint& c2)
{
    kPoint u0 = prev - point;
    u0.setLength(1);
    kPoint u2 = next - point;
    u2.setLength(1);
    const kPoint b = (u0 + u2) * 0.5f;
    kPoint dir(b.y, -b.x);
    if ((prev - point).dot(dir) > 0)
        dir = kPoint(-b.y, b.x);
    kPoint c2Off = dir;
    c2Off.setLength(0.5f * (point - next).length());
    kPoint c0Off = -c2Off;
    c0Off.setLength(0.5f * (point - prev).length());
    c2 = point + c2Off;
    c0 = point + c0Off;
}

void gSmoothyAbsCtrlsForPtBetween(const kPoint& prev, const kPoint& point, const kPoint& next,
                                  kPoint& c0, kPoint& c2, const float smoothness)
{
    smoothyCtrls(prev, point, next, c0, c2, smoothness);
}

namespace {
// Raises the degree without changing the curve: each control lies two thirds of the way from its
// end to the quad's control.
qCubicSegment2D quadToCubic(const QPointF& p0, const QPointF& q, const QPointF& p2)
{
    return qCubicSegment2D(p0, p0 + (q - p0) * 2 / 3, p2 + (q - p2) * 2 / 3, p2);
}
} // namespace

// Copies moves, lines and closes, and replaces a curve by points 10 units of length apart plus its
// exact end. In the switch, continue means the verb is finished, while break goes on to the
// sampling below.
kPath gPathToPolyline(const kPath& path)
{
    kPath result;
    kPath::Iter iter(path);
    kPoint pts[4];
    for (;;) {
        const auto verb = iter.next(pts);
        qCubicSegment2D seg;
        switch (verb) {
        case kPath::Verb::move:
            result.moveTo(pts[0]);
            continue;
        case kPath::Verb::line:
            result.lineTo(pts[1]);
            continue;
        case kPath::Verb::close:
            result.close();
            continue;
        case kPath::Verb::done:
            return result;
        case kPath::Verb::quad:
            seg = quadToCubic(pts[0].toQPointF(), pts[1].toQPointF(), pts[2].toQPointF());
            break;
        case kPath::Verb::cubic:
            seg = qCubicSegment2D(pts[0].toQPointF(), pts[1].toQPointF(), pts[2].toQPointF(),
                                  pts[3].toQPointF());
            break;
        }
        if (!seg.isLine()) {
            const double length = seg.length();
            // The strict comparison avoids sampling the end twice: a length of 25 gives points at
            // 10 and 20 before the end, a length of 20 only the one at 10.
            for (double d = 10; length > d; d += 10) {
                result.lineTo(kPoint::fromQPointF(seg.posAtLength(d)));
            }
        }
        result.lineTo(kPoint::fromQPointF(seg.p3()));
    }
}

namespace {
// Walks the drawn segments of a path, the line that closes a contour included;
// func gets the verb and the segment's points, its start first.
void forEveryDrawnSegment(const kPath& path,
                          const std::function<void(kPath::Verb, const kPoint*)>& func)
{
    kPath::Iter iter(path);
    kPoint pts[4];
    kPoint start;
    kPoint current;
    for (;;) {
        const auto verb = iter.next(pts);
        switch (verb) {
        case kPath::Verb::move:
            start = current = pts[0];
            break;
        case kPath::Verb::line:
        case kPath::Verb::quad:
        case kPath::Verb::cubic: {
            // The index of the verb's end point, which becomes the start of the next segment.
            const int last = verb == kPath::Verb::line ? 1 : verb == kPath::Verb::quad ? 2 : 3;
            pts[0] = current;
            func(verb, pts);
            current = pts[last];
        } break;
        case kPath::Verb::close:
            // A contour that already ends on its start, to within the rounding of isZero2Dec, gets
            // no closing line, which would be a segment of practically no length.
            if (isZero2Dec(pointToLen(current.toQPointF() - start.toQPointF())))
                break;
            pts[0] = current;
            pts[1] = start;
            func(kPath::Verb::line, pts);
            // Verbs that follow a close without a move continue from the contour's start.
            current = start;
            break;
        case kPath::Verb::done:
            return;
        }
    }
}
} // namespace

void gForEverySegmentInPath(const kPath& path,
                            const std::function<void(const qCubicSegment2D&)>& func)
{
    forEveryDrawnSegment(path, [&func](const kPath::Verb verb, const kPoint* const pts) {
        const QPointF p0 = pts[0].toQPointF();
        const QPointF p1 = pts[1].toQPointF();
        // A line becomes a cubic whose controls sit on its ends.
        if (verb == kPath::Verb::line)
            func(qCubicSegment2D(p0, p0, p1, p1));
        else if (verb == kPath::Verb::quad)
            func(quadToCubic(p0, p1, pts[2].toQPointF()));
        else
            func(qCubicSegment2D(p0, p1, pts[2].toQPointF(), pts[3].toQPointF()));
    });
}

void gForEverySegmentInPath(const kPath& path, const std::function<void(const kPath&)>& func)
{
    forEveryDrawnSegment(path, [&func](const kPath::Verb verb, const kPoint* const pts) {
        kPath seg;
        seg.moveTo(pts[0]);
        if (verb == kPath::Verb::line)
            seg.lineTo(pts[1]);
        else if (verb == kPath::Verb::quad)
            seg.quadTo(pts[1], pts[2]);
        else
            seg.cubicTo(pts[1], pts[2], pts[3]);
        // The piece lives only for this call, so func has to copy it to keep it.
        func(seg);
    });
}

// Starts a new piece at a move once the current one has content; pt tracks the stored points, of
// which a move or a line takes one, a quad two and a cubic three.
QList<kPath> gBreakApart(const kPath& src)
{
    // Walks the stored verbs, so every piece is its contour exactly as stored.
    QList<kPath> result;
    kPath current;
    const auto& pts = src.points();
    int pt = 0;
    for (const auto verb : src.verbs()) {
        switch (verb) {
        case kPath::Verb::move:
            if (!current.isEmpty()) {
                result << current;
                current = kPath();
            }
            current.moveTo(pts.at(pt++));
            break;
        case kPath::Verb::line:
            current.lineTo(pts.at(pt++));
            break;
        case kPath::Verb::quad:
            current.quadTo(pts.at(pt), pts.at(pt + 1));
            // Advanced after the call because C++ does not fix the order in which arguments are
            // evaluated.
            pt += 2;
            break;
        case kPath::Verb::cubic:
            current.cubicTo(pts.at(pt), pts.at(pt + 1), pts.at(pt + 2));
            pt += 3;
            break;
        case kPath::Verb::close:
            current.close();
            break;
        case kPath::Verb::done:
            break;
        }
    }
    if (!current.isEmpty())
        result << current;
    return result;
}

// Sums a signed area over the polygon of end points and controls, not over the curve itself. The
// segments must follow one another and return to the start, since only the first p0 is read and no
// closing edge is added. The polygon (0, 0), (0, 1), (1, 1), (1, 0) sums to 2 and gives true.
bool gIsClockwise(const QList<qCubicSegment2D>& segs)
{
    if (segs.isEmpty())
        return false;
    QPointF prev = segs.first().p0();
    double sum = 0;
    for (const auto& seg : segs) {
        const QPointF& c1 = seg.c1();
        const QPointF& c2 = seg.c2();
        const QPointF& p3 = seg.p3();
        sum += (c1.x() - prev.x()) * (prev.y() + c1.y()) + (c2.x() - c1.x()) * (c1.y() + c2.y()) +
               (p3.x() - c2.x()) * (c2.y() + p3.y());
        prev = p3;
    }
    return sum > 0;
}

// Turns a t of the whole into one relative to the fragment: 0.5 in the fragment 0.25 to 0.75 gives
// 0.5, and 0.3 gives 0.1. It does not clamp, so a t outside the fragment gives a result below 0 or
// above 1.
double gMapTToFragment(const double minAbsT, const double maxAbsT, const double absT)
{
    const double range = maxAbsT - minAbsT;
    if (isZero6Dec(range))
        RuntimeThrow("Cannot map to zero range");
    if (range < 0)
        RuntimeThrow("Cannot map to negative range");
    return (absT - minAbsT) / range;
}

double gMapTFromFragment(const double minAbsT, const double maxAbsT, const double relT)
{
    const double range = maxAbsT - minAbsT;
    // Nothing is divided here, so an empty fragment is accepted and maps any relT to its single
    // position.
    if (isZero6Dec(range))
        return minAbsT;
    if (range < 0)
        RuntimeThrow("Cannot map to negative range");
    return minAbsT + range * relT;
}

// Divides the radii by the painter's scale so that the ellipse keeps its size on the device: at
// scale 4 a radius of 6 is drawn 3 units wide, which is 12 pixels. Only the diagonal of the
// transform is read, so it has to be a scale and translation without rotation, and neither factor
// may be zero.
void gDrawCosmeticEllipse(QPainter* const p, const QPointF& absPos, const double rX,
                          const double rY)
{
    const QTransform& transform = p->transform();
    const double sx = transform.m11();
    const double sy = transform.m22();
    p->drawEllipse(QRectF(absPos.x() - rX / sx, absPos.y() - rY / sy, 2 * rX / sx, 2 * rY / sy));
}
