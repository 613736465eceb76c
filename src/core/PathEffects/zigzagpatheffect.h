#ifndef ZIGZAGPATHEFFECT_H
#define ZIGZAGPATHEFFECT_H

#include "hatchingpatheffect.h"

// Zigzag frozen at a frame: the hatching of the lines effect, joined into one polyline
// wherever consecutive lines each cross the shape once.
class ZigZagEffectCaller : public PathEffectCaller
{
public:
    ZigZagEffectCaller(double angle, double distance);

    void apply(kPath& path) override;

private:
    const double mAngle;
    const double mDistance;
};

// Hatches the shape as one zigzag polyline wherever the shape allows it.
class ZigZagPathEffect : public HatchingPathEffect
{
    Q_OBJECT
public:
    ZigZagPathEffect();

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;
};

#endif // ZIGZAGPATHEFFECT_H
