#ifndef SUMPATHEFFECT_H
#define SUMPATHEFFECT_H

#include "patheffectcaller.h"

// Sum: the union of the areas of all contours, each filled by itself.
class SumEffectCaller : public PathEffectCaller
{
public:
    // When the union cannot be computed the input passes unchanged.
    void apply(kPath& path) override;
};

#endif // SUMPATHEFFECT_H
