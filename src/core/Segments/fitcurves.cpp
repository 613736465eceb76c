/*
 * Fits runs of 2D samples with cubic Bezier pieces by least squares. FitCurve builds a Fitter over
 * the caller's sample array and picks one of two recursive strategies: one takes given end
 * tangents, the other searches tangent directions on an ever finer grid. Both place chord-length
 * parameters on a range, solve for the two inner control points, refine the parameters, measure
 * the largest squared error, and then emit the piece or split at the worst sample, left part
 * first. The search must fill mChordBasis before it prepares directions, and its threads share
 * that state read-only.
 */
#include "fitcurves.h"

#include "Private/allowedcpus.h"

#include <QVector>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

// FitCurves::FitCurve steps through a QVector<QPointF> as an array of Point2Struct, so with
// unequal sizes each index past 0 would land on the wrong bytes.
static_assert(sizeof(Point2Struct) == sizeof(QPointF), "Point2Struct must match QPointF");

// The result may be written over a or b, because each coordinate is read before its own slot is
// written. The returned pointer is c, for chaining.
Point2Struct* V2Add(const Point2Struct* a, const Point2Struct* b, Point2Struct* c)
{
    c->x = a->x + b->x;
    c->y = a->y + b->y;
    return c;
}

Point2Struct* V2Negate(Point2Struct* v)
{
    v->x = -v->x;
    v->y = -v->y;
    return v;
}

double V2Dot(const Point2Struct* a, const Point2Struct* b)
{
    return a->x * b->x + a->y * b->y;
}

double V2SquaredLength(const Point2Struct* v)
{
    return V2Dot(v, v);
}

double V2Length(const Point2Struct* v)
{
    return std::sqrt(V2SquaredLength(v));
}

double V2DistanceBetween2Points(const Point2Struct* a, const Point2Struct* b)
{
    const Point2Struct d{a->x - b->x, a->y - b->y};
    return V2Length(&d);
}

// Works in place: (3, 4) becomes (0.6, 0.8). A zero vector has no direction and stays zero instead
// of being divided by 0.
Point2Struct* V2Normalize(Point2Struct* v)
{
    const double len = V2Length(v);
    if (len != 0.0) {
        v->x /= len;
        v->y /= len;
    }
    return v;
}

// Keeps the direction and sets the length: (3, 4) with newLen 10 becomes (6, 8). A negative newLen
// turns the vector round, and a zero vector stays zero whatever length is asked for.
Point2Struct* V2Scale(Point2Struct* v, const double newLen)
{
    const double len = V2Length(v);
    if (len != 0.0) {
        v->x *= newLen / len;
        v->y *= newLen / len;
    }
    return v;
}

// The angle is in radians and turns the x axis towards the y axis: pi / 2 takes (1, 0) to (0, 1),
// up to rounding.
Point2Struct rotatePoint(const double angle, const Point2Struct& p)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

namespace {
using Piece = std::array<Point2Struct, 4>;

Point2Struct add(const Point2Struct& a, const Point2Struct& b)
{
    return {a.x + b.x, a.y + b.y};
}
Point2Struct sub(const Point2Struct& a, const Point2Struct& b)
{
    return {a.x - b.x, a.y - b.y};
}
Point2Struct mul(const Point2Struct& a, const double s)
{
    return {a.x * s, a.y * s};
}
// Takes v by value, so that V2Scale's work in place changes only this copy and not the caller's
// tangent.
Point2Struct scaled(Point2Struct v, const double len)
{
    return *V2Scale(&v, len);
}

// de Casteljau steps; the fitter's inner loops spell out each degree so that
// nothing is copied or called per sample
inline Point2Struct lerp(const Point2Struct& a, const Point2Struct& b, const double s,
                         const double t)
{
    return {a.x * s + b.x * t, a.y * s + b.y * t};
}
// The lower degrees serve refineParameters: a cubic's first derivative is a quadratic and its
// second a straight line.
inline Point2Struct bezier1(const Point2Struct* v, const double t)
{
    return lerp(v[0], v[1], 1 - t, t);
}
inline Point2Struct bezier2(const Point2Struct* v, const double t)
{
    const double s = 1 - t;
    return lerp(lerp(v[0], v[1], s, t), lerp(v[1], v[2], s, t), s, t);
}
inline Point2Struct bezier3(const Point2Struct* v, const double t)
{
    const double s = 1 - t;
    const Point2Struct a = lerp(v[0], v[1], s, t);
    const Point2Struct b = lerp(v[1], v[2], s, t);
    const Point2Struct c = lerp(v[2], v[3], s, t);
    return lerp(lerp(a, b, s, t), lerp(b, c, s, t), s, t);
}
inline double dot(const Point2Struct& a, const Point2Struct& b)
{
    return a.x * b.x + a.y * b.y;
}

// a cubic's four Bernstein weights at parameter v
struct Weights
{
    double b0, b1, b2, b3;
};
inline Weights weightsAt(const double v)
{
    const double s = 1 - v;
    // The weights sum to 1 at any v. At 0.5 they are 0.125, 0.375, 0.375 and 0.125; at 0 and 1
    // only an end point counts.
    return {s * s * s, 3 * v * s * s, 3 * v * v * s, v * v * v};
}
// a sample less the part the end points explain
inline Point2Struct residual(const Point2Struct& sample, const Point2Struct& start,
                             const Point2Struct& end, const Weights& w)
{
    // Each inner control point is its end point plus a multiple of a tangent, so the end points
    // carry the inner weights b1 and b2 as well. What is left is for the two tangent terms to
    // match.
    return sub(sample, add(mul(start, w.b0 + w.b1), mul(end, w.b2 + w.b3)));
}

// What a least-squares solve needs of the sample parameters, independent of the
// tangent directions: so one pass serves every direction pair tried on them.
struct Basis
{
    // The weights of the two inner control points, one entry per sample, with entry 0 for the
    // range's first sample.
    std::vector<double> b1;
    std::vector<double> b2;
    // each sample less the part the end points explain
    std::vector<Point2Struct> r;
};

// t scaled to newLen as V2Scale does, with t's length computed once per solve
Point2Struct scaledBy(const Point2Struct& t, const double len, const double newLen)
{
    // Returning early avoids dividing by 0. The vector returned is then zero, so the direction
    // adds nothing to the sums.
    if (len == 0.0)
        return t;
    return {t.x * (newLen / len), t.y * (newLen / len)};
}

// One tangent direction's share of the first solve on the chord-length
// parameters: its scaled basis vectors and the sums that involve only them. Each
// sum is accumulated in sample order as the solve does, so it is the same number.
struct Direction
{
    // Unit direction at an angle from the x axis. For each sample, a holds it scaled by that
    // sample's weight, aa sums a with itself, and ar sums a with the residual.
    Point2Struct t;
    std::vector<Point2Struct> a;
    double aa = 0;
    double ar = 0;
};

// The buffers one evaluation of a direction pair works in; one per thread.
struct Scratch
{
    std::vector<double> uPrime;
};

// One direction pair's refined piece and its error.
struct Candidate
{
    Piece piece;
    // Starts at the largest finite value, so that an infinite error does not pass the strict
    // comparison against it.
    double err = std::numeric_limits<double>::max();
    int split = 0;
    // Number of the direction pair in the search order; -1 means that no pair has beaten the
    // bound.
    int index = -1;
};

// The process-wide cap on threads a search may use; 0 means the hardware's count.
std::atomic<int> gFitThreads{0};

class Fitter
{
public:
    // Neither the samples nor the callback are copied, so both must outlive the fitter.
    Fitter(const Point2Struct* d, const double error, const BezierCallback& callback)
        : mD(d), mError(error), mCallback(callback)
    {
    }

    // Both tangents point into the range: t1 from the first sample onwards, t2 from the last one
    // back.
    double fitWithEndTangents(const int first, const int last, const Point2Struct& t1,
                              const Point2Struct& t2, const bool splitAllowed);
    double fitWithTangentSearch(const int first, const int last, const bool splitAllowed);

private:
    // False when every sample of the range coincides: no parameters exist.
    bool chordLengthParameters(const int first, const int last, std::vector<double>& u) const;
    void computeBasis(const int first, const int last, const std::vector<double>& u,
                      Basis& basis) const;
    Piece solveControlPoints(const int first, const int last, const std::vector<double>& u,
                             const Point2Struct& t1, const Point2Struct& t2) const;
    // Stops once the error reaches bound, which it then returns: such a piece
    // cannot beat one whose error is bound.
    double findMaxError(const int first, const int last, const Piece& piece,
                        const std::vector<double>& u, int& split,
                        const double bound = std::numeric_limits<double>::infinity()) const;
    void refineParameters(const int first, const int last, const std::vector<double>& u,
                          const Piece& piece, std::vector<double>& result) const;
    Piece twoSamplePiece(const int first, const int last, const Point2Struct& t1,
                         const Point2Struct& t2) const;
    // The piece is taken by value because the callback gets a writable pointer: it may change the
    // points without touching the fitter's own.
    void emitPiece(Piece piece) const { mCallback(3, piece.data()); }
    void prepareDirection(const int first, const int last, const std::vector<double>& b,
                          const double angle, Direction& direction) const;
    Piece solveChordPiece(const int first, const int last, const Direction& d1,
                          const Direction& d2) const;
    Piece piece(const int first, const int last, double alphaL, double alphaR,
                const Point2Struct& t1, const Point2Struct& t2) const;
    // the refined piece of one direction pair; stops early once it cannot beat bound
    void evaluatePair(const int first, const int last, const std::vector<double>& u,
                      const Direction& d1, const Direction& d2, const double bound,
                      Scratch& scratch, Candidate& result) const;
    // the first of the pairs with the least error, as a search in index order finds it
    Candidate bestOfPairs(const int first, const int last, const std::vector<double>& u,
                          const QVector<double>& angles1, const QVector<double>& angles2,
                          const double bound);

    const Point2Struct* mD;
    // Compared with squared distances: an allowed distance of 2 is passed in as 4.
    const double mError;
    const BezierCallback& mCallback;
    // reused by every search step, so that a search allocates once
    Basis mChordBasis;
    // Belongs to the calling thread; each extra worker in bestOfPairs gets a Scratch of its own.
    Scratch mScratch;
    std::vector<Direction> mDirections1;
    std::vector<Direction> mDirections2;
};

// Gives each sample its share of the polyline's length, from 0 to 1. Samples at x = 0, 1 and 4 get
// the parameters 0, 0.25 and 1.
bool Fitter::chordLengthParameters(const int first, const int last, std::vector<double>& u) const
{
    const int n = last - first;
    u.assign(n + 1, 0);
    for (int i = 1; i <= n; i++) {
        u[i] = u[i - 1] + V2DistanceBetween2Points(&mD[first + i], &mD[first + i - 1]);
    }
    const double total = u[n];
    // Written as a negation so that a total that is not a number also returns false, as a total of
    // 0 does, before the division below.
    if (!(total > 0))
        return false;
    for (int i = 1; i <= n; i++)
        u[i] /= total;
    return true;
}

void Fitter::computeBasis(const int first, const int last, const std::vector<double>& u,
                          Basis& basis) const
{
    const int n = last - first;
    basis.b1.resize(n + 1);
    basis.b2.resize(n + 1);
    basis.r.resize(n + 1);
    const Point2Struct& start = mD[first];
    const Point2Struct& end = mD[last];
    for (int i = 0; i <= n; i++) {
        const Weights w = weightsAt(u[i]);
        basis.b1[i] = w.b1;
        basis.b2[i] = w.b2;
        basis.r[i] = residual(mD[first + i], start, end, w);
    }
}

// Least squares for two unknowns, the distances of the inner control points along t1 and t2. The
// sums form a symmetric 2 by 2 system, solved by Cramer's rule. Unlike solveChordPiece it computes
// all sums afresh, so it works for any parameters, the refined ones included.
Piece Fitter::solveControlPoints(const int first, const int last, const std::vector<double>& u,
                                 const Point2Struct& t1, const Point2Struct& t2) const
{
    const int n = last - first;
    const Point2Struct& start = mD[first];
    const Point2Struct& end = mD[last];
    const double len1 = V2Length(&t1);
    const double len2 = V2Length(&t2);
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int i = 0; i <= n; i++) {
        const Weights w = weightsAt(u[i]);
        const Point2Struct a0 = scaledBy(t1, len1, w.b1);
        const Point2Struct a1 = scaledBy(t2, len2, w.b2);
        c00 += dot(a0, a0);
        c01 += dot(a0, a1);
        c11 += dot(a1, a1);
        const Point2Struct r = residual(mD[first + i], start, end, w);
        x0 += dot(a0, r);
        x1 += dot(a1, r);
    }
    const double det = c00 * c11 - c01 * c01;
    double alphaL = 0, alphaR = 0;
    // A zero determinant, as from a zero tangent, leaves both distances at 0. With distinct end
    // points, piece() then falls back to a third of the chord.
    if (det != 0) {
        alphaL = (c11 * x0 - c01 * x1) / det;
        alphaR = (c00 * x1 - c01 * x0) / det;
    }
    return piece(first, last, alphaL, alphaR, t1, t2);
}

Piece Fitter::piece(const int first, const int last, const double alphaL, const double alphaR,
                    const Point2Struct& t1, const Point2Struct& t2) const
{
    const Point2Struct& start = mD[first];
    const Point2Struct& end = mD[last];
    const double segLen = V2DistanceBetween2Points(&end, &start);
    // The limit grows with the chord, so the test does not depend on the drawing's scale: a chord
    // of 100 needs distances of at least 0.0001.
    const double eps = 1e-6 * segLen;
    // The negated comparisons also catch distances that are not numbers. Negative ones fail too,
    // since they would put a control point behind its end. One bad distance replaces both.
    if (!(alphaL >= eps) || !(alphaR >= eps)) {
        // The least-squares distances are unusable: fall back to a third of the chord.
        return {start, add(start, scaled(t1, segLen / 3)), add(end, scaled(t2, segLen / 3)), end};
    }
    return {start, add(start, scaled(t1, alphaL)), add(end, scaled(t2, alphaR)), end};
}

// Does the part of the solve that depends on one direction only, so 8 by 8 directions need 16 of
// these passes and not 128. Here b must be the b1 or b2 of mChordBasis, whose residuals are read
// below and must already describe this same range.
void Fitter::prepareDirection(const int first, const int last, const std::vector<double>& b,
                              const double angle, Direction& direction) const
{
    const int n = last - first;
    direction.t = rotatePoint(angle, Point2Struct{1, 0});
    const double len = V2Length(&direction.t);
    direction.a.resize(n + 1);
    direction.aa = 0;
    direction.ar = 0;
    for (int i = 0; i <= n; i++) {
        const Point2Struct a = scaledBy(direction.t, len, b[i]);
        direction.a[i] = a;
        direction.aa += dot(a, a);
        direction.ar += dot(a, mChordBasis.r[i]);
    }
}

Piece Fitter::solveChordPiece(const int first, const int last, const Direction& d1,
                              const Direction& d2) const
{
    const int n = last - first;
    // The only sum that mixes both directions, hence the only one left to compute per pair.
    double c01 = 0;
    for (int i = 0; i <= n; i++)
        c01 += dot(d1.a[i], d2.a[i]);
    const double c00 = d1.aa, c11 = d2.aa, x0 = d1.ar, x1 = d2.ar;
    const double det = c00 * c11 - c01 * c01;
    double alphaL = 0, alphaR = 0;
    if (det != 0) {
        alphaL = (c11 * x0 - c01 * x1) / det;
        alphaR = (c00 * x1 - c01 * x0) / det;
    }
    return piece(first, last, alphaL, alphaR, d1.t, d2.t);
}

double Fitter::findMaxError(const int first, const int last, const Piece& piece,
                            const std::vector<double>& u, int& split, const double bound) const
{
    // A starting value only: for ordinary numbers the loop below replaces it with the index of an
    // interior sample.
    split = (last - first + 1) / 2;
    double maxErr = 0;
    // The end samples are skipped because the piece starts and ends exactly on them.
    for (int i = first + 1; i < last; i++) {
        const Point2Struct p = bezier3(piece.data(), u[i - first]);
        const Point2Struct v = sub(p, mD[i]);
        const double err = dot(v, v);
        // With >= even an error of 0 sets split, so split lies strictly between first and last and
        // both parts of a split are shorter. Among equal errors the last sample wins.
        if (err >= maxErr) {
            maxErr = err;
            split = i;
            if (maxErr >= bound)
                return maxErr;
        }
    }
    return maxErr;
}

// One Newton step per sample towards the parameter where the line from sample to curve is
// perpendicular to the curve's tangent, that is, where diff times the first derivative is 0.
void Fitter::refineParameters(const int first, const int last, const std::vector<double>& u,
                              const Piece& q, std::vector<double>& result) const
{
    // Control points of the first derivative, 3 times the differences of the cubic's points, and
    // below them those of the second derivative, 2 times the differences of these.
    const Point2Struct q1[3] = {mul(sub(q[1], q[0]), 3), mul(sub(q[2], q[1]), 3),
                                mul(sub(q[3], q[2]), 3)};
    const Point2Struct q2[2] = {mul(sub(q1[1], q1[0]), 2), mul(sub(q1[2], q1[1]), 2)};
    result.resize(u.size());
    for (int i = first; i <= last; i++) {
        const double v = u[i - first];
        const Point2Struct qv = bezier3(q.data(), v);
        const Point2Struct q1v = bezier2(q1, v);
        const Point2Struct q2v = bezier1(q2, v);
        const Point2Struct diff = sub(qv, mD[i]);
        const double num = dot(diff, q1v);
        const double den = dot(q1v, q1v) + dot(diff, q2v);
        // A zero denominator gives no usable step, so the parameter stays as it was.
        result[i - first] = den == 0 ? v : v - num / den;
    }
}

Piece Fitter::twoSamplePiece(const int first, const int last, const Point2Struct& t1,
                             const Point2Struct& t2) const
{
    const double dist = V2DistanceBetween2Points(&mD[last], &mD[first]) / 3;
    return {mD[first], add(mD[first], scaled(t1, dist)), add(mD[last], scaled(t2, dist)), mD[last]};
}

double Fitter::fitWithEndTangents(const int first, const int last, const Point2Struct& t1,
                                  const Point2Struct& t2, const bool splitAllowed)
{
    // Two samples are met exactly by any piece that ends on them. This case also ends the
    // recursion.
    if (last - first == 1) {
        emitPiece(twoSamplePiece(first, last, t1, t2));
        return 0;
    }
    std::vector<double> u;
    if (!chordLengthParameters(first, last, u)) {
        // Every sample coincides: the piece is that single point.
        emitPiece({mD[first], mD[first], mD[last], mD[last]});
        return 0;
    }
    Piece piece = solveControlPoints(first, last, u, t1, t2);
    int split;
    double maxErr = findMaxError(first, last, piece, u, split);
    std::vector<double> uPrime;
    // Without splitting there is one refinement, and the piece is emitted whatever its error; the
    // caller learns the error from the return value.
    if (!splitAllowed) {
        refineParameters(first, last, u, piece, uPrime);
        piece = solveControlPoints(first, last, uPrime, t1, t2);
        maxErr = findMaxError(first, last, piece, uPrime, split);
        emitPiece(piece);
        return maxErr;
    }
    // Refinement is tried only when the first error is within four times the limit: with a limit
    // of 1, an error of 3 gets up to eight rounds and an error of 5 is split at once.
    if (maxErr < 4 * mError) {
        for (int i = 0; i < 8; i++) {
            refineParameters(first, last, u, piece, uPrime);
            piece = solveControlPoints(first, last, uPrime, t1, t2);
            maxErr = findMaxError(first, last, piece, uPrime, split);
            if (maxErr < mError) {
                emitPiece(piece);
                return maxErr;
            }
            // The next round starts from the parameters that produced the current piece; swapping
            // avoids a copy.
            std::swap(u, uPrime);
        }
    }
    // Half the sum of both steps equals half of the previous sample minus the next one. For (0,
    // 0), (1, 1), (2, 0) that is (-1, 0), pointing back into the left part as its end tangent
    // must.
    const Point2Struct back = sub(mD[split - 1], mD[split]);
    const Point2Struct forth = sub(mD[split], mD[split + 1]);
    Point2Struct tc = mul(add(back, forth), 0.5);
    V2Normalize(&tc);
    const double e1 = fitWithEndTangents(first, split, t1, tc, true);
    Point2Struct negTc = tc;
    // The right part starts along the opposite direction, so the two pieces share one tangent line
    // at the joint.
    V2Negate(&negTc);
    const double e2 = fitWithEndTangents(split, last, negTc, t2, true);
    return std::max(e1, e2);
}

void Fitter::evaluatePair(const int first, const int last, const std::vector<double>& u,
                          const Direction& d1, const Direction& d2, const double bound,
                          Scratch& scratch, Candidate& result) const
{
    // The first solve can use the sums stored per direction because every pair starts from the
    // chord-length parameters. The refined parameters differ from pair to pair, so the second
    // solve needs the full computation.
    const Piece rough = solveChordPiece(first, last, d1, d2);
    refineParameters(first, last, u, rough, scratch.uPrime);
    result.piece = solveControlPoints(first, last, scratch.uPrime, d1.t, d2.t);
    // When the scan stops at bound, err is not below it and the caller drops the candidate, so a
    // kept candidate's split comes from a full scan.
    result.err = findMaxError(first, last, result.piece, scratch.uPrime, result.split, bound);
}

// the angles a search step visits, accumulated as the search always has
static QVector<double> searchAngles(const double min, const double max, const double step)
{
    QVector<double> angles;
    for (double a = min; a < max; a += step)
        angles << a;
    return angles;
}

// samples times pairs below which spreading a search step over threads costs more
// than it saves
static constexpr int sParallelWork = 16384;

Candidate Fitter::bestOfPairs(const int first, const int last, const std::vector<double>& u,
                              const QVector<double>& angles1, const QVector<double>& angles2,
                              const double bound)
{
    // Pairs are numbered row by row, the second angle running fastest: with 8 second angles, pair
    // 10 is first angle 1 with second angle 2.
    const int count = angles1.count() * angles2.count();
    // the first tangent scales by b1, the second by b2
    mDirections1.resize(angles1.count());
    for (int i = 0; i < angles1.count(); i++)
        prepareDirection(first, last, mChordBasis.b1, angles1.at(i), mDirections1[i]);
    mDirections2.resize(angles2.count());
    for (int i = 0; i < angles2.count(); i++)
        prepareDirection(first, last, mChordBasis.b2, angles2.at(i), mDirections2[i]);
    // each chunk keeps its first least error; chunks merge in index order, so ties
    // go to the lowest index exactly as in one pass
    const auto searchChunk = [&](const int from, const int to, Scratch& scratch) {
        Candidate best;
        best.err = bound;
        Candidate current;
        for (int i = from; i < to; i++) {
            const Direction& d1 = mDirections1[i / angles2.count()];
            const Direction& d2 = mDirections2[i % angles2.count()];
            evaluatePair(first, last, u, d1, d2, best.err, scratch, current);
            // Strictly less, so that of two equal errors the earlier pair stays.
            if (current.err < best.err) {
                best = current;
                best.index = i;
            }
        }
        return best;
    };
    const int hardware = AllowedCpus::sCount();
    const int cap = gFitThreads.load();
    // At least one thread, and no more than the cap, the pairs or the work allow: 1024 sample
    // steps times 64 pairs gives 65536 / 16384 = 4 threads at most.
    const int threads = std::max(
        1, std::min({cap > 0 ? cap : hardware, count, (last - first) * count / sParallelWork}));
    if (threads == 1)
        return searchChunk(0, count, mScratch);
    // Both vectors get their full size before a worker starts, as the workers hold references to
    // them and a later growth would move the elements.
    std::vector<Candidate> results(threads);
    std::vector<Scratch> scratches(threads - 1);
    std::vector<std::thread> workers;
    // Neighbouring chunks share a boundary, so no pair is missed or done twice: 64 pairs on 3
    // threads start at 0, 21 and 42.
    const auto chunkStart = [count, threads](int chunk) { return count * chunk / threads; };
    for (int c = 1; c < threads; c++) {
        // c is captured by value because the loop changes it while workers run. Each worker writes
        // only its own result and scratch, and the directions stay unchanged meanwhile.
        workers.emplace_back([&, c]() {
            results[c] = searchChunk(chunkStart(c), chunkStart(c + 1), scratches[c - 1]);
        });
    }
    // The calling thread takes the first chunk itself, so one thread fewer is started. The joins
    // must come before the results are read.
    results[0] = searchChunk(0, chunkStart(1), mScratch);
    for (auto& worker : workers)
        worker.join();
    Candidate best;
    best.err = bound;
    for (const auto& result : results) {
        if (result.index != -1 && result.err < best.err)
            best = result;
    }
    return best;
}

double Fitter::fitWithTangentSearch(const int first, const int last, const bool splitAllowed)
{
    const Point2Struct unitX{1, 0};
    if (last - first == 1) {
        // Every direction pair scores 0 here; the first tried (both along x) stays.
        emitPiece(twoSamplePiece(first, last, unitX, unitX));
        return 0;
    }
    std::vector<double> u;
    if (!chordLengthParameters(first, last, u)) {
        emitPiece({mD[first], mD[first], mD[last], mD[last]});
        return 0;
    }
    // the first solve of every pair works on the same chord-length parameters
    computeBasis(first, last, u, mChordBasis);
    // The best pair is carried through all four rounds and its error is the next round's bound, so
    // a finer grid that finds nothing better leaves it in place.
    bool found = false;
    Piece best;
    double bestErr = std::numeric_limits<double>::max();
    double bestA1 = 0, bestA2 = 0;
    int bestSplit = 0;
    double min1 = 0, max1 = 2 * M_PI, min2 = 0, max2 = 2 * M_PI;
    // The first round steps by 45 degrees through the full circle, 8 by 8 pairs; later rounds step
    // by 22.5, 15 and 11.25 degrees around the best pair.
    for (int k = 1; k <= 4; k++) {
        const double step = (M_PI / 4) / k;
        const auto angles1 = searchAngles(min1, max1, step);
        const auto angles2 = searchAngles(min2, max2, step);
        const Candidate candidate = bestOfPairs(first, last, u, angles1, angles2, bestErr);
        if (candidate.index != -1) {
            found = true;
            best = candidate.piece;
            bestErr = candidate.err;
            bestA1 = angles1.at(candidate.index / angles2.count());
            bestA2 = angles2.at(candidate.index % angles2.count());
            bestSplit = candidate.split;
        }
        // Narrows the window around the best angle. After a step of 45 degrees with 90 as the
        // best, it runs from 67.5 up to 135, and the next round tries 67.5, 90 and 112.5.
        min1 = bestA1 - step / 2;
        max1 = bestA1 + step;
        min2 = bestA2 - step / 2;
        max2 = bestA2 + step;
    }
    if (!found) {
        // No direction pair gave a finite error: keep the chord.
        emitPiece(twoSamplePiece(first, last, sub(mD[last], mD[first]), sub(mD[first], mD[last])));
        return bestErr;
    }
    if (mError > bestErr || !splitAllowed) {
        emitPiece(best);
        return bestErr;
    }
    // The parts search their own tangents and share only the split sample, so the curve may have a
    // corner there. These calls overwrite mChordBasis and the direction lists, which this call no
    // longer needs.
    const double e1 = fitWithTangentSearch(first, bestSplit, true);
    const double e2 = fitWithTangentSearch(bestSplit, last, true);
    return std::max(e1, e2);
}
} // namespace

// Estimates the end tangents from the first and last sample steps, both pointing inwards. If such
// a step has zero length, its tangent stays zero.
double FitCurve(Point2Struct* d, const double error, const BezierCallback& callback,
                const int first, const int last, const bool useEndTangents, const bool splitAllowed)
{
    // Fewer than two samples: nothing to fit.
    if (!d || first < 0 || last <= first)
        return 0;
    Fitter fitter(d, error, callback);
    if (!useEndTangents)
        return fitter.fitWithTangentSearch(first, last, splitAllowed);
    Point2Struct t1 = sub(d[first + 1], d[first]);
    V2Normalize(&t1);
    Point2Struct t2 = sub(d[last - 1], d[last]);
    V2Normalize(&t2);
    return fitter.fitWithEndTangents(first, last, t1, t2, splitAllowed);
}

// A negative count is treated as 0. The value applies to the whole process and is read anew at
// each search step.
void FitCurves::setMaxThreads(const int count)
{
    gFitThreads = std::max(0, count);
}

double FitCurves::FitCurve(QVector<QPointF>& points, const double error,
                           const BezierCallback& callback, const bool useEndTangents,
                           const bool splitAllowed)
{
    return FitCurve(points, error, callback, 0, points.count() - 1, useEndTangents, splitAllowed);
}

double FitCurves::FitCurve(QVector<QPointF>& points, const double error,
                           const BezierCallback& callback, const int first, const int last,
                           const bool useEndTangents, const bool splitAllowed)
{
    // Also handles an empty list, for which the overload above passes last = -1. The callback is
    // then not called.
    if (first < 0 || last >= points.count() || last <= first)
        return 0;
    // data() detaches, so the samples are our own while they are read.
    auto* const d = reinterpret_cast<Point2Struct*>(points.data());
    return ::FitCurve(d, error, callback, first, last, useEndTangents, splitAllowed);
}
