#ifndef LINESPATHEFFECT_H
#define LINESPATHEFFECT_H

#include "hatchingpatheffect.h"

// Lines frozen at a frame: the shape hatched by parallel lines, each inside piece an open
// contour of its own.
class LinesEffectCaller : public PathEffectCaller
{
public:
    LinesEffectCaller(double angle, double distance);

    // Bounds or distances that are not finite, or more than a million lines, give an
    // empty path with the source's fill type.
    void apply(kPath& path) override;

private:
    const double mAngle;
    const double mDistance;
};

// Hatches the shape, each inside piece of a line an open contour of its own.
class LinesPathEffect : public HatchingPathEffect
{
    Q_OBJECT
public:
    LinesPathEffect();

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;
};

#endif // LINESPATHEFFECT_H
