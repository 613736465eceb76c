#ifndef SOLIDIFYPATHEFFECT_H
#define SOLIDIFYPATHEFFECT_H

#include "patheffect.h"

class QrealAnimator;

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

// Grows the path's area by a distance on every side, or shrinks it by a negative one.
class SolidifyPathEffect : public PathEffect
{
    Q_OBJECT
public:
    SolidifyPathEffect();

    // influence scales the distance
    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;

private:
    const qsptr<QrealAnimator> mDisplacement;
};

#endif // SOLIDIFYPATHEFFECT_H
