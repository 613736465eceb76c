/*
 * Supplies position-based random values whose seed and grid size are child animators, so both can
 * change over time. The member getters read them at a frame and pass them to the shared
 * gRandomGridValue functions; the static versions take plain numbers and need no instance.
 */
#include "randomgrid.h"

#include "Segments/seededrandom.h"
#include "qrealanimator.h"

#include <QRandomGenerator>

RandomGrid::RandomGrid() : StaticComplexAnimator(QStringLiteral("randomness grid"))
{
    // A fresh seed per group, so two new effects get different fields.
    const int seed = static_cast<int>(QRandomGenerator::global()->bounded(9999));
    // The upper bound of bounded is excluded, so the seed starts as a whole number from 0 to 9998.
    mSeed = SelfRef::sCreate<QrealAnimator>(seed, 0, 9999, 1, QStringLiteral("smooth seed"));
    mGridSize = SelfRef::sCreate<QrealAnimator>(100, 1, 9999, 1, QStringLiteral("grid size"));
    ca_addChild(mSeed);
    ca_addChild(mGridSize);
}

double RandomGrid::getBaseSeed(double relFrame) const
{
    return mSeed->getEffectiveValue(relFrame);
}

double RandomGrid::getGridSize(double relFrame) const
{
    return mGridSize->getEffectiveValue(relFrame);
}

double RandomGrid::getRandomValue(double relFrame, const QPointF& pos) const
{
    // Seed and grid size are both read at the same frame, so the value belongs to one state of the
    // animation.
    return sGetRandomValue(getBaseSeed(relFrame), getGridSize(relFrame), pos);
}

double RandomGrid::sGetRandomValue(double minVal, double maxVal, double baseSeed, double gridSize,
                                   const QPointF& pos)
{
    return gRandomGridValue(minVal, maxVal, baseSeed, gridSize, pos);
}

double RandomGrid::sGetRandomValue(double baseSeed, double gridSize, const QPointF& pos)
{
    return gRandomGridValue(baseSeed, gridSize, pos);
}

double RandomGrid::sGetRandomValue(double baseSeed, const QPoint& gridPoint)
{
    return gRandomGridValue(baseSeed, gridPoint);
}
