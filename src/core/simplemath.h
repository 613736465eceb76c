#ifndef SIMPLEMATH_H
#define SIMPLEMATH_H

#include <QPointF>
#include <QRectF>

struct SkPoint;

bool isZero1Dec(double x);
bool isZero2Dec(double x);
bool isZero2Dec(float x);
bool isZero4Dec(double x);
bool isZero4Dec(float x);
bool isZero6Dec(double x);
bool isZero6Dec(float x);
bool isOne4Dec(double x);
bool isOne4Dec(float x);
bool isOne6Dec(double x);
bool isOne6Dec(float x);
bool isZeroOrOne6Dec(double x);
bool isNonZero(double x);
bool isNonZero(float x);
bool isPointZero(QPointF p);
bool isInteger4Dec(double x);

double floor4Dec(double x);
int clamp(int value, int min, int max);
int clampInt(int value, int min, int max);
float clamp(float value, float min, float max);
unsigned char truncateU8(int value);
// The value brought into the int range, and sums and differences of ints that saturate
// there instead of overflowing.
int saturatedInt(qint64 value);
int saturatedAdd(int a, int b);
int saturatedSub(int a, int b);
double qMin4(double a, double b, double c, double d);
double qMax4(double a, double b, double c, double d);

double pointToLen(QPointF p);
double signedSquare(double x);
double distSign(const QPointF& p);
QPointF scalePointToNewLen(const QPointF& p, double newLen);
void normalize(double* x, double* y, double len);
void rotate(double angle, double* x, double* y);
void rotate(float angle, float* x, float* y);
QPointF gRotPt(const QPointF& p, double degrees);
QPointF rotateVector90Degrees(const QPointF& v);
double radiansBetweenVectors(const QPointF& a, const QPointF& b);
double degreesBetweenVectors(const QPointF& a, const QPointF& b);
double getAngleF(double x1, double y1, double x2, double y2);
double getAngleDeg(double x1, double y1, double x2, double y2);
QRectF qRectF4Points(QPointF p1, QPointF p2, QPointF p3, QPointF p4);

double gRandF(double min, double max);
float gSkRandF(float min, float max);
// Makes the draws of gRandF and gSkRandF on this thread repeat from seed on;
// unseeded, each thread starts from a seed of its own.
void gSeedRandOnThisThread(quint32 seed);
QPointF gQPointFDisplace(const QPointF& p, double dist);

#endif // SIMPLEMATH_H
