#ifndef POINTHELPERS_H
#define POINTHELPERS_H

#include "Graphics/kpath.h"
#include "Graphics/kpoint.h"
#include "ctrlsmode.h"
#include "qcubicsegment1d.h"
#include "qcubicsegment2d.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <utility>

class QPainter;

// Stateless helpers for cubic Bezier values, node controls and closest points.
// They run on any thread.

double gCubicValueAtT(const qCubicSegment1D& seg, const double t);
QPointF gCubicValueAtT(const qCubicSegment2D& seg, const double t);

qCubicSegment1D xSeg(const qCubicSegment2D& seg);
qCubicSegment1D ySeg(const qCubicSegment2D& seg);

// t in [0, 1] where a rising segment reaches x (well within 0.0001 of x); 0.5 for a target that
// is not a number.
double gTFromX(const qCubicSegment1D& seg, const double x);
std::pair<qCubicSegment1D, qCubicSegment1D> gDividedAtX(const qCubicSegment1D& seg, const double x,
                                                        double* const tOut = nullptr);

double gSolveForP1(const double p0, const double p2, const double p3, const double t,
                   const double value);
double gSolveForP2(const double p0, const double p1, const double p3, const double t,
                   const double value);

double get1DAccuracyValue(const double x0, const double x1, const double x2, const double x3);

QPointF symmetricToPos(const QPointF& toMirror, const QPointF& mirrorCenter);
QPointF symmetricToPosNewLen(const QPointF& toMirror, const QPointF& mirrorCenter,
                             const double newLen);

bool gIsSymmetric(const QPointF& c0, const QPointF& node, const QPointF& c2,
                  const double tolerance);
bool gIsSmooth(const QPointF& c0, const QPointF& node, const QPointF& c2, const double tolerance);
CtrlsMode gGuessCtrlsMode(const QPointF& c0, const QPointF& node, const QPointF& c2,
                          const bool c0Enabled, const bool c2Enabled);

// The outputs may alias the inputs.
void gGetCtrlsSymmetricPos(const QPointF& c0, const QPointF& node, const QPointF& c2,
                           QPointF& resultC0, QPointF& resultC2);
void gGetCtrlsSmoothPos(const QPointF& c0, const QPointF& node, const QPointF& c2,
                        QPointF& resultC0, QPointF& resultC2);

// Controls along the chord from prev to next, each reaching at most half way to its
// neighbour. Computed in single precision.
void gGetSmoothAbsCtrlsForPtBetween(const kPoint& prev, const kPoint& point, const kPoint& next,
                                    kPoint& c0, kPoint& c2, const float smoothness);
void gGetMaxSmoothAbsCtrlsForPtBetween(const kPoint& prev, const kPoint& point, const kPoint& next,
                                       kPoint& c0, kPoint& c2);
void gSmoothyAbsCtrlsForPtBetween(const kPoint& prev, const kPoint& point, const kPoint& next,
                                  kPoint& c0, kPoint& c2, float smoothness);
void gGetMaxSmoothAbsCtrlsForPtBetween(const QPointF& prev, const QPointF& point,
                                       const QPointF& next, QPointF& c0, QPointF& c2);
void gSmoothyAbsCtrlsForPtBetween(const QPointF& prev, const QPointF& point, const QPointF& next,
                                  QPointF& c0, QPointF& c2, double smoothness);

// Closest points.
void solveOnSegmnet(const qCubicSegment1D& seg, const double x, QList<double>* const list);
void solveClosestToSegment(const qCubicSegment1D& seg, const double x, QList<double>* const list);
double gGetClosestTValueOnBezier(const qCubicSegment1D& seg, const double x,
                                 double* const bestValue = nullptr, double* const error = nullptr);
QPointF gGetClosestPointOnLineSegment(const QPointF& a, const QPointF& b, const QPointF& p);
QPointF gClosestPointOnRect(const QRectF& rect, const QPointF& point, double* const dist = nullptr);

// Node insertion and removal keep the curve's shape.
void gGetValuesForNodeInsertion(const QPointF& prevP, QPointF& prevC2, QPointF& c0, QPointF& p,
                                QPointF& c2, QPointF& nextC0, const QPointF& nextP, double t);
void gGetValuesForNodeRemoval(const QPointF& prevP, QPointF& prevC2, const QPointF& c0,
                              const QPointF& p, const QPointF& c2, QPointF& nextC0,
                              const QPointF& nextP, double t);

qCubicSegment2D gBezierLeastSquareV1V2(const qCubicSegment2D& seg, const QList<QPointF>& vs,
                                       const QList<double>& ts);
qCubicSegment2D gBezierLeastSquareV1V2(const qCubicSegment2D& seg, const QList<QPointF>& vs,
                                       const int minVs, const int maxVs);

// Path walks. Curves are sampled every 10 units of arc length.
kPath gPathToPolyline(const kPath& path);
void gForEverySegmentInPath(const kPath& path,
                            const std::function<void(const qCubicSegment2D&)>& func);
void gForEverySegmentInPath(const kPath& path, const std::function<void(const kPath&)>& func);
// One path per contour.
QList<kPath> gBreakApart(const kPath& src);
bool gIsClockwise(const QList<qCubicSegment2D>& segs);

// t relative to the sub-range [min, max] of a segment, and back.
double gMapTToFragment(const double minAbsT, const double maxAbsT, const double absT);
double gMapTFromFragment(const double minAbsT, const double maxAbsT, const double relT);

// An ellipse whose radii stay rx and ry device pixels at any zoom.
void gDrawCosmeticEllipse(QPainter* const p, const QPointF& absPos, const double rX,
                          const double rY);

#endif // POINTHELPERS_H
