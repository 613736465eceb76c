#include "fitcurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

static_assert(sizeof(Point2Struct) == sizeof(QPointF), "Point2Struct must match QPointF");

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

Point2Struct* V2Normalize(Point2Struct* v)
{
    const double len = V2Length(v);
    if (len != 0.0) {
        v->x /= len;
        v->y /= len;
    }
    return v;
}

Point2Struct* V2Scale(Point2Struct* v, const double newLen)
{
    const double len = V2Length(v);
    if (len != 0.0) {
        v->x *= newLen / len;
        v->y *= newLen / len;
    }
    return v;
}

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
Point2Struct scaled(Point2Struct v, const double len)
{
    return *V2Scale(&v, len);
}

Point2Struct bezierAt(const int degree, const Point2Struct* v, const double t)
{
    Point2Struct tmp[4];
    for (int i = 0; i <= degree; i++)
        tmp[i] = v[i];
    for (int i = 1; i <= degree; i++) {
        for (int j = 0; j <= degree - i; j++) {
            tmp[j] = add(mul(tmp[j], 1 - t), mul(tmp[j + 1], t));
        }
    }
    return tmp[0];
}

class Fitter
{
public:
    Fitter(const Point2Struct* d, const double error, const BezierCallback& callback)
        : mD(d), mError(error), mCallback(callback)
    {
    }

    double fitWithEndTangents(const int first, const int last, const Point2Struct& t1,
                              const Point2Struct& t2, const bool splitAllowed);
    double fitWithTangentSearch(const int first, const int last, const bool splitAllowed);

private:
    // False when every sample of the range coincides: no parameters exist.
    bool chordLengthParameters(const int first, const int last, std::vector<double>& u) const;
    Piece solveControlPoints(const int first, const int last, const std::vector<double>& u,
                             const Point2Struct& t1, const Point2Struct& t2) const;
    double findMaxError(const int first, const int last, const Piece& piece,
                        const std::vector<double>& u, int& split) const;
    std::vector<double> refineParameters(const int first, const int last,
                                         const std::vector<double>& u, const Piece& piece) const;
    Piece twoSamplePiece(const int first, const int last, const Point2Struct& t1,
                         const Point2Struct& t2) const;
    void emitPiece(Piece piece) const { mCallback(3, piece.data()); }

    const Point2Struct* mD;
    const double mError;
    const BezierCallback& mCallback;
};

bool Fitter::chordLengthParameters(const int first, const int last, std::vector<double>& u) const
{
    const int n = last - first;
    u.assign(n + 1, 0);
    for (int i = 1; i <= n; i++) {
        u[i] = u[i - 1] + V2DistanceBetween2Points(&mD[first + i], &mD[first + i - 1]);
    }
    const double total = u[n];
    if (!(total > 0))
        return false;
    for (int i = 1; i <= n; i++)
        u[i] /= total;
    return true;
}

Piece Fitter::solveControlPoints(const int first, const int last, const std::vector<double>& u,
                                 const Point2Struct& t1, const Point2Struct& t2) const
{
    const int n = last - first;
    const Point2Struct& start = mD[first];
    const Point2Struct& end = mD[last];
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int i = 0; i <= n; i++) {
        const double v = u[i];
        const double s = 1 - v;
        const double b0 = s * s * s;
        const double b1 = 3 * v * s * s;
        const double b2 = 3 * v * v * s;
        const double b3 = v * v * v;
        const Point2Struct a0 = scaled(t1, b1);
        const Point2Struct a1 = scaled(t2, b2);
        c00 += V2Dot(&a0, &a0);
        c01 += V2Dot(&a0, &a1);
        c11 += V2Dot(&a1, &a1);
        const Point2Struct r = sub(mD[first + i], add(mul(start, b0 + b1), mul(end, b2 + b3)));
        x0 += V2Dot(&a0, &r);
        x1 += V2Dot(&a1, &r);
    }
    const double det = c00 * c11 - c01 * c01;
    double alphaL = 0, alphaR = 0;
    if (det != 0) {
        alphaL = (c11 * x0 - c01 * x1) / det;
        alphaR = (c00 * x1 - c01 * x0) / det;
    }
    const double segLen = V2DistanceBetween2Points(&end, &start);
    const double eps = 1e-6 * segLen;
    if (!(alphaL >= eps) || !(alphaR >= eps)) {
        // The least-squares distances are unusable: fall back to a third of the chord.
        return {start, add(start, scaled(t1, segLen / 3)), add(end, scaled(t2, segLen / 3)), end};
    }
    return {start, add(start, scaled(t1, alphaL)), add(end, scaled(t2, alphaR)), end};
}

double Fitter::findMaxError(const int first, const int last, const Piece& piece,
                            const std::vector<double>& u, int& split) const
{
    split = (last - first + 1) / 2;
    double maxErr = 0;
    for (int i = first + 1; i < last; i++) {
        const Point2Struct p = bezierAt(3, piece.data(), u[i - first]);
        const Point2Struct v = sub(p, mD[i]);
        const double err = V2SquaredLength(&v);
        if (err >= maxErr) {
            maxErr = err;
            split = i;
        }
    }
    return maxErr;
}

std::vector<double> Fitter::refineParameters(const int first, const int last,
                                             const std::vector<double>& u, const Piece& q) const
{
    const Point2Struct q1[3] = {mul(sub(q[1], q[0]), 3), mul(sub(q[2], q[1]), 3),
                                mul(sub(q[3], q[2]), 3)};
    const Point2Struct q2[2] = {mul(sub(q1[1], q1[0]), 2), mul(sub(q1[2], q1[1]), 2)};
    std::vector<double> result(u.size());
    for (int i = first; i <= last; i++) {
        const double v = u[i - first];
        const Point2Struct qv = bezierAt(3, q.data(), v);
        const Point2Struct q1v = bezierAt(2, q1, v);
        const Point2Struct q2v = bezierAt(1, q2, v);
        const Point2Struct diff = sub(qv, mD[i]);
        const double num = V2Dot(&diff, &q1v);
        const double den = V2Dot(&q1v, &q1v) + V2Dot(&diff, &q2v);
        result[i - first] = den == 0 ? v : v - num / den;
    }
    return result;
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
    if (!splitAllowed) {
        const auto uPrime = refineParameters(first, last, u, piece);
        piece = solveControlPoints(first, last, uPrime, t1, t2);
        maxErr = findMaxError(first, last, piece, uPrime, split);
        emitPiece(piece);
        return maxErr;
    }
    if (maxErr < 4 * mError) {
        for (int i = 0; i < 8; i++) {
            auto uPrime = refineParameters(first, last, u, piece);
            piece = solveControlPoints(first, last, uPrime, t1, t2);
            maxErr = findMaxError(first, last, piece, uPrime, split);
            if (maxErr < mError) {
                emitPiece(piece);
                return maxErr;
            }
            u = std::move(uPrime);
        }
    }
    const Point2Struct back = sub(mD[split - 1], mD[split]);
    const Point2Struct forth = sub(mD[split], mD[split + 1]);
    Point2Struct tc = mul(add(back, forth), 0.5);
    V2Normalize(&tc);
    const double e1 = fitWithEndTangents(first, split, t1, tc, true);
    Point2Struct negTc = tc;
    V2Negate(&negTc);
    const double e2 = fitWithEndTangents(split, last, negTc, t2, true);
    return std::max(e1, e2);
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
    bool found = false;
    Piece best;
    double bestErr = std::numeric_limits<double>::max();
    double bestA1 = 0, bestA2 = 0;
    int bestSplit = 0;
    double min1 = 0, max1 = 2 * M_PI, min2 = 0, max2 = 2 * M_PI;
    for (int k = 1; k <= 4; k++) {
        const double step = (M_PI / 4) / k;
        for (double a1 = min1; a1 < max1; a1 += step) {
            const Point2Struct t1 = rotatePoint(a1, unitX);
            for (double a2 = min2; a2 < max2; a2 += step) {
                const Point2Struct t2 = rotatePoint(a2, unitX);
                Piece piece = solveControlPoints(first, last, u, t1, t2);
                const auto uPrime = refineParameters(first, last, u, piece);
                piece = solveControlPoints(first, last, uPrime, t1, t2);
                int split;
                const double err = findMaxError(first, last, piece, uPrime, split);
                if (err < bestErr) {
                    found = true;
                    best = piece;
                    bestErr = err;
                    bestA1 = a1;
                    bestA2 = a2;
                    bestSplit = split;
                }
            }
        }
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
    const double e1 = fitWithTangentSearch(first, bestSplit, true);
    const double e2 = fitWithTangentSearch(bestSplit, last, true);
    return std::max(e1, e2);
}
} // namespace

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
    if (first < 0 || last >= points.count() || last <= first)
        return 0;
    // data() detaches, so the samples are our own while they are read.
    auto* const d = reinterpret_cast<Point2Struct*>(points.data());
    return ::FitCurve(d, error, callback, first, last, useEndTangents, splitAllowed);
}
