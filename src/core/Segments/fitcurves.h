#ifndef FITCURVES_H
#define FITCURVES_H

#include <QPointF>
#include <QVector>

#include <functional>

// A point or vector laid out exactly like QPointF, so that the data of a
// QVector<QPointF> serves as an array of them.
struct Point2Struct
{
    double x;
    double y;
};

// Receives the degree (3) and the four points of one fitted piece; the pointer is
// valid only during the call.
using BezierCallback = std::function<void(int, Point2Struct*)>;

Point2Struct* V2Add(const Point2Struct* a, const Point2Struct* b, Point2Struct* c);
Point2Struct* V2Negate(Point2Struct* v);
double V2Dot(const Point2Struct* a, const Point2Struct* b);
double V2SquaredLength(const Point2Struct* v);
double V2Length(const Point2Struct* v);
double V2DistanceBetween2Points(const Point2Struct* a, const Point2Struct* b);
Point2Struct* V2Normalize(Point2Struct* v);
Point2Struct* V2Scale(Point2Struct* v, const double newLen);
Point2Struct rotatePoint(const double angle, const Point2Struct& p);

// Fits the samples first ... last (inclusive) with cubic pieces whose largest squared
// distance to the samples stays below error, emitting the pieces in order. With
// useEndTangents the end tangents come from the neighbouring samples; without, the
// tangent directions are searched. Returns the largest squared error emitted.
double FitCurve(Point2Struct* d, const double error, const BezierCallback& callback,
                const int first, const int last, const bool useEndTangents,
                const bool splitAllowed);

namespace FitCurves {
// The direction search of one stretch may spread over this many threads; 0, the
// default, means the hardware's count. The result is the same for any count.
void setMaxThreads(int count);
double FitCurve(QVector<QPointF>& points, const double error, const BezierCallback& callback,
                const bool useEndTangents, const bool splitAllowed);
double FitCurve(QVector<QPointF>& points, const double error, const BezierCallback& callback,
                const int first, const int last, const bool useEndTangents,
                const bool splitAllowed);
} // namespace FitCurves

#endif // FITCURVES_H
