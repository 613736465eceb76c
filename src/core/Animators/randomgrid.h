#ifndef RANDOMGRID_H
#define RANDOMGRID_H

#include "staticcomplexanimator.h"

#include <QPoint>
#include <QPointF>

class QrealAnimator;

// Smooth pseudo-random values by position: random values sit on the nodes of a square
// grid and blend in between; a fractional seed blends the fields of its two whole
// neighbours, so the seed can be animated smoothly. The same point gets the same value
// until the seed or the grid size changes.
class RandomGrid : public StaticComplexAnimator
{
    Q_OBJECT
public:
    RandomGrid();

    double getBaseSeed(double relFrame) const;
    double getGridSize(double relFrame) const;
    // In [0, 1).
    double getRandomValue(double relFrame, const QPointF& pos) const;

    // In [minVal, maxVal).
    static double sGetRandomValue(double minVal, double maxVal, double baseSeed, double gridSize,
                                  const QPointF& pos);
    static double sGetRandomValue(double baseSeed, double gridSize, const QPointF& pos);
    static double sGetRandomValue(double baseSeed, const QPoint& gridPoint);

private:
    qsptr<QrealAnimator> mSeed;
    qsptr<QrealAnimator> mGridSize;
};

#endif // RANDOMGRID_H
