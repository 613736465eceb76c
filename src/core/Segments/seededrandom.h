#ifndef SEEDEDRANDOM_H
#define SEEDEDRANDOM_H

#include "Graphics/kpoint.h"

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

// Pseudo-random numbers keyed by a seed alone, so displaced geometry comes out the same
// on every frame, thread and run. A fractional seed blends the values of its two
// neighbouring whole seeds, so an animated seed flows instead of jumping.
// Seeds are taken modulo 2^32 (as a signed int converts to unsigned); a non-finite
// seed counts as 0.

// The first double in [0, 1) of Qt's seeded generator (a Mersenne Twister seeded
// through a one-value seed sequence) for this seed.
double gUnitRandom(quint32 seed);
// gUnitRandom of count seeds, set up side by side: several times faster a value.
void gUnitRandoms(const quint32* seeds, double* values, int count);

// In [0, 1).
float randFloat01(double seed);
// In [-1, 1).
float randFloat(double seed);
// randFloat of count seeds, their generators set up together.
void gRandFloats(const double* seeds, float* values, int count);
// In [min, max).
float randFloat(double seed, float min, float max);
// Both coordinates get the same offset: the point moves along the diagonal.
kPoint randPt(double seed, const kPoint& pt, float min, float max);
kPoint randPt(double seed, const kPoint& pt, float radius);
// The offset alone, in [-radius, radius) for both coordinates.
kPoint randPt(double seed, float radius);

// Values fixed at the nodes of a square grid and blended in between, in [0, 1).
// A non-finite position or a grid size that is not a positive finite number gives 0.5.
double gRandomGridValue(double baseSeed, const QPoint& gridPoint);
double gRandomGridValue(double baseSeed, double gridSize, const QPointF& pos);
double gRandomGridValue(double minVal, double maxVal, double baseSeed, double gridSize,
                        const QPointF& pos);
// The last one at count positions, their generators set up together.
void gRandomGridValues(double minVal, double maxVal, double baseSeed, double gridSize,
                       const QPointF* pos, double* values, int count);

#endif // SEEDEDRANDOM_H
