#ifndef SUMPATHEFFECT_H
#define SUMPATHEFFECT_H

#include "patheffect.h"

// Sum: the union of the areas of all contours, each filled by itself.
class SumEffectCaller : public PathEffectCaller
{
public:
    // When the union cannot be computed the input passes unchanged.
    void apply(kPath& path) override;
};

// Unites the areas of all contours into one outline.
class SumPathEffect : public PathEffect
{
    Q_OBJECT
public:
    SumPathEffect();

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;
};

#endif // SUMPATHEFFECT_H
