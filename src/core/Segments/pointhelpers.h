#ifndef POINTHELPERS_H
#define POINTHELPERS_H

#include "ctrlsmode.h"
#include "qcubicsegment1d.h"
#include "qcubicsegment2d.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <utility>

// Stateless helpers for cubic Bezier values, node controls and closest points.
// They run on any thread.

double gCubicValueAtT(const qCubicSegment1D& seg, const double t);
QPointF gCubicValueAtT(const qCubicSegment2D& seg, const double t);

qCubicSegment1D xSeg(const qCubicSegment2D& seg);
qCubicSegment1D ySeg(const qCubicSegment2D& seg);

// t in [0, 1] where a rising segment reaches x.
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

#endif // POINTHELPERS_H
