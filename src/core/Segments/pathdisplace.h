#ifndef PATHDISPLACE_H
#define PATHDISPLACE_H

#include "Graphics/kpath.h"
#include "Graphics/kpathmeasure.h"
#include "Graphics/kpoint.h"

#include <QVector>

#include <functional>

// Filters that roughen a path by pseudo-random offsets. They are deterministic (same
// source, seed and parameters, same result) and keep no state, so they run on any thread.
// The destination is emptied and takes the source's fill type; it may be the source.
//
// Atomic filters take their values from the seed and each point's index; spatial filters
// from a random grid keyed by position, so equal positions move equally.
//
// Non-finite input gives a defined result: a non-finite max deviation counts as 0,
// non-finite points keep their coordinates in the plain filters and drop their contour
// in the resampled ones.

// Moves the path's own points; curves keep their tangent directions.
void gAtomicDisplaceFilterPath(double baseSeed, kPath* dst, const kPath& src, float maxDev);
void gSpatialDisplaceFilterPath(double baseSeed, double gridSize, kPath* dst, const kPath& src,
                                float maxDev);

// Resamples every contour every segLen units of its length, moves each sample along the
// normal, and joins the samples with lines or, from smoothness 0.001 on, smooth cubics.
// Contours too short for their mode are dropped, and so is everything when segLen is not
// a positive finite number. A contour gets at most kMaxDisplaceSamples samples: a
// longer one is resampled more coarsely.
void gAtomicDisplaceFilterPath(double baseSeed, kPath* dst, const kPath& src, float maxDev,
                               float segLen, float smoothness);
void gSpatialDisplaceFilterPath(double baseSeed, double gridSize, kPath* dst, const kPath& src,
                                float maxDev, float segLen, float smoothness);

constexpr int kMaxDisplaceSamples = 100000;

// Sample generators of the resampled filters: they place the displaced samples of one
// contour in pts and, when smoothing, the controls in ctrls (ctrls[2k] the incoming and
// ctrls[2k + 1] the outgoing control of sample k).
void genAtomicOpenedDisplData(double baseSeed, float halfLength, float remLen, int n,
                              int sampleCount, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                              const kPathMeasure& meas, float segLen, float maxDev,
                              float smoothness);
void genSpatialOpenedDisplData(double baseSeed, double gridSize, float halfLength, float remLen,
                               int n, int sampleCount, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                               const kPathMeasure& meas, float segLen, float maxDev,
                               float smoothness);
void genAtomicClosedDisplData(double baseSeed, int n, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                              const kPathMeasure& meas, float segLen, float maxDev,
                              float smoothness);
void genSpatialClosedDisplData(double baseSeed, double gridSize, int n, QVector<kPoint>& pts,
                               QVector<kPoint>& ctrls, const kPathMeasure& meas, float segLen,
                               float maxDev, float smoothness);

// One contour each, at the measure's current contour; the generator is called once.
using OpenDisplGen =
    std::function<void(double, float, float, int, int, QVector<kPoint>&, QVector<kPoint>&,
                       const kPathMeasure&, float, float, float)>;
using ClosedDisplGen = std::function<void(double, int, QVector<kPoint>&, QVector<kPoint>&,
                                          const kPathMeasure&, float, float, float)>;

void displaceOpenedPath(double baseSeed, const kPathMeasure& meas, kPath* dst, float segLen,
                        float maxDev, float smoothness, const OpenDisplGen& gen);
void displaceClosedPath(double baseSeed, const kPathMeasure& meas, kPath* dst, float segLen,
                        float maxDev, float smoothness, const ClosedDisplGen& gen);

#endif // PATHDISPLACE_H
