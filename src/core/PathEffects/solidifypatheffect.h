#ifndef SOLIDIFYPATHEFFECT_H
#define SOLIDIFYPATHEFFECT_H

#include "patheffectcaller.h"

// Solidify frozen at a frame: the area grown (or shrunk, for a negative width) by a width.
class SolidifyEffectCaller : public PathEffectCaller
{
public:
    explicit SolidifyEffectCaller(double width);

    // When the area cannot be computed the input passes unchanged.
    void apply(kPath& path) override;

private:
    const double mWidth;
};

#endif // SOLIDIFYPATHEFFECT_H
