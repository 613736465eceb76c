#ifndef ZIGZAGPATHEFFECT_H
#define ZIGZAGPATHEFFECT_H

#include "patheffectcaller.h"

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

#endif // ZIGZAGPATHEFFECT_H
