#ifndef HATCHINGPATHEFFECT_H
#define HATCHINGPATHEFFECT_H

#include "patheffect.h"

class QrealAnimator;

// The values of an effect that replaces a shape by parallel lines: their "angle" in
// degrees and the "distance" between them. The hatching does not fade with the
// influence, so it applies at every influence, zero included.
class HatchingPathEffect : public PathEffect
{
    Q_OBJECT
protected:
    HatchingPathEffect(const QString& name, PathEffectType type);

    template <class Caller> stdsptr<PathEffectCaller> createCaller(qreal relFrame) const
    {
        return StdSelfRef::sCreate<Caller>(angle(relFrame), distance(relFrame));
    }

public:
    bool skipZeroInfluence(qreal relFrame) const override;

private:
    double angle(qreal relFrame) const;
    double distance(qreal relFrame) const;

    const qsptr<QrealAnimator> mAngle;
    const qsptr<QrealAnimator> mDistance;
};

#endif // HATCHINGPATHEFFECT_H
