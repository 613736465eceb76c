/*
 * Small numeric helpers: comparisons with a tolerance, clamping and saturation, vectors and angles
 * in the plane, and random numbers. The random functions share one generator per thread, so
 * seeding it affects the later draws of that thread alone; the rest keep no state. Angles are
 * radians in rotate() and radiansBetweenVectors(), but whole turns in getAngleF().
 */
#include "simplemath.h"

#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

bool isZero1Dec(double x)
{
    return std::abs(x) < 0.1;
}
bool isZero2Dec(double x)
{
    return std::abs(x) < 0.01;
}
bool isZero2Dec(float x)
{
    return std::abs(x) < 0.01f;
}
bool isZero4Dec(double x)
{
    return std::abs(x) < 0.0001;
}
bool isZero4Dec(float x)
{
    return std::abs(x) < 0.0001f;
}
bool isZero6Dec(double x)
{
    return std::abs(x) < 0.000001;
}
bool isZero6Dec(float x)
{
    return std::abs(x) < 0.000001f;
}
bool isOne4Dec(double x)
{
    return isZero4Dec(x - 1);
}
bool isOne4Dec(float x)
{
    return isZero4Dec(x - 1);
}
bool isOne6Dec(double x)
{
    return isZero6Dec(x - 1);
}
bool isOne6Dec(float x)
{
    return isZero6Dec(x - 1);
}
bool isZeroOrOne6Dec(double x)
{
    return isZero6Dec(x) || isOne6Dec(x);
}
bool isNonZero(double x)
{
    // Not the exact opposite of isZero4Dec(): a NaN, or a value exactly at the limit, is neither
    // zero there nor non-zero here.
    return x > 0.0001 || x < -0.0001;
}
bool isNonZero(float x)
{
    return x > 0.0001f || x < -0.0001f;
}
bool isPointZero(QPointF p)
{
    return pointToLen(p) < 0.0001;
}
bool isInteger4Dec(double x)
{
    return std::abs(x - qRound(x)) < 0.0001;
}

// A value just below an integer counts as that integer: 2.99995 gives 3, while 2.9 gives 2. The
// result passes through int, so x must lie in its range.
double floor4Dec(double x)
{
    const int rounded = qRound(x);
    if (isZero4Dec(x - rounded))
        return rounded;
    return static_cast<int>(std::floor(x));
}

int clamp(int value, int min, int max)
{
    if (value > max)
        return max;
    if (value < min)
        return min;
    return value;
}

int clampInt(int value, int min, int max)
{
    return clamp(value, min, max);
}

float clamp(float value, float min, float max)
{
    if (value > max)
        return max;
    // A NaN comes out as min, because comparisons with it fail and std::max then returns its first
    // argument.
    return std::max(min, value);
}

unsigned char truncateU8(int value)
{
    if (value > 255)
        return 255;
    if (value < 0)
        return 0;
    return static_cast<unsigned char>(value);
}

double qMin4(double a, double b, double c, double d)
{
    return std::min({a, b, c, d});
}
double qMax4(double a, double b, double c, double d)
{
    return std::max({a, b, c, d});
}

double pointToLen(QPointF p)
{
    return std::sqrt(p.x() * p.x() + p.y() * p.y());
}

double signedSquare(double x)
{
    return x > 0 ? x * x : -x * x;
}

// Adds the signed squares, so components of opposite sign work against each other: (3, 4) gives 5,
// but (3, -4) gives 9 - 16 = -7 and thus about -2.65.
double distSign(const QPointF& p)
{
    const double s = signedSquare(p.x()) + signedSquare(p.y());
    return s > 0 ? std::sqrt(s) : -std::sqrt(-s);
}

QPointF scalePointToNewLen(const QPointF& p, double newLen)
{
    const double len = pointToLen(p);
    // A vector this short has no usable direction, and dividing by its length could blow up the
    // result.
    if (isZero4Dec(len))
        return QPointF(0, 0);
    return p * newLen / len;
}

// The vector must not have zero length, since both components are divided by it.
void normalize(double* x, double* y, double len)
{
    const double current = std::sqrt(*x * *x + *y * *y);
    *x = *x * len / current;
    *y = *y * len / current;
}

void rotate(double angle, double* x, double* y)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Held in a local because the next line still needs the old x.
    const double nx = *x * c - *y * s;
    *y = *x * s + *y * c;
    *x = nx;
}

void rotate(float angle, float* x, float* y)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float nx = *x * c - *y * s;
    *y = *x * s + *y * c;
    *x = nx;
}

QPointF gRotPt(const QPointF& p, double degrees)
{
    double x = p.x();
    double y = p.y();
    rotate(degrees * M_PI / 180, &x, &y);
    return QPointF(x, y);
}

QPointF rotateVector90Degrees(const QPointF& v)
{
    return QPointF(-v.y(), v.x());
}

// Cross product over dot product, so the lengths cancel out and the sign tells the direction of
// the turn: from (1, 0) to (0, 1) is pi/2, the other way round -pi/2.
double radiansBetweenVectors(const QPointF& a, const QPointF& b)
{
    return std::atan2(a.x() * b.y() - b.x() * a.y(), a.y() * b.y() + a.x() * b.x());
}

double degreesBetweenVectors(const QPointF& a, const QPointF& b)
{
    return radiansBetweenVectors(a, b) * 180 / M_PI;
}

// The signed angle in turns, shifted by a half to run from 0 to 1: equal directions give 0.5, and
// (1, 0) to (0, 1) gives 0.75.
double getAngleF(double x1, double y1, double x2, double y2)
{
    return std::atan2(x1 * y2 - x2 * y1, x1 * x2 + y1 * y2) / (2 * M_PI) + 0.5;
}

// The same shift in degrees: equal directions give 180, not 0.
double getAngleDeg(double x1, double y1, double x2, double y2)
{
    return std::atan2(x1 * y2 - x2 * y1, x1 * x2 + y1 * y2) * 180 / M_PI + 180;
}

QRectF qRectF4Points(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    const double left = qMin4(p1.x(), p2.x(), p3.x(), p4.x());
    const double top = qMin4(p1.y(), p2.y(), p3.y(), p4.y());
    const double right = qMax4(p1.x(), p2.x(), p3.x(), p4.x());
    const double bottom = qMax4(p1.y(), p2.y(), p3.y(), p4.y());
    return QRectF(left, top, right - left, bottom - top);
}

// Per-thread generator in place of the old per-thread qrand().
static QRandomGenerator& gThreadGenerator()
{
    // The global generator supplies only the first seed; being thread_local, gen then needs no
    // lock.
    thread_local QRandomGenerator gen(QRandomGenerator::global()->generate());
    return gen;
}

void gSeedRandOnThisThread(const quint32 seed)
{
    gThreadGenerator().seed(seed);
}

// values 0 to 2^31 - 1
static int gRandInt()
{
    return static_cast<int>(gThreadGenerator().generate() & 0x7fffffffu);
}

double gRandF(double min, double max)
{
    // The divisor is the largest possible draw, so max itself can be returned.
    return min + (max - min) * (gRandInt() / 2147483647.0);
}

float gSkRandF(float min, float max)
{
    return min + (max - min) * (gRandInt() * (1.f / 2147483648.f));
}

QPointF gQPointFDisplace(const QPointF& p, double dist)
{
    // The order of the two draws is part of what a seed reproduces; swapping them would move the
    // points. They are independent, so the result lies in a square around p, not a circle.
    const double dy = gRandF(-dist, dist);
    const double dx = gRandF(-dist, dist);
    return QPointF(p.x() + dx, p.y() + dy);
}

int saturatedInt(const qint64 value)
{
    return int(qBound(qint64(std::numeric_limits<int>::min()), value,
                      qint64(std::numeric_limits<int>::max())));
}

int saturatedAdd(const int a, const int b)
{
    // Widened to 64 bits before adding, so the largest int plus 1 does not overflow and is then
    // brought back to the largest int.
    return saturatedInt(qint64(a) + b);
}

int saturatedSub(const int a, const int b)
{
    return saturatedInt(qint64(a) - b);
}
