#ifndef SUBDIVIDEPATHEFFECT_H
#define SUBDIVIDEPATHEFFECT_H

#include "patheffect.h"

class IntAnimator;

// Subdivide frozen at a frame: every segment split into count + 1 pieces, shape kept.
class SubdivideEffectCaller : public PathEffectCaller
{
public:
    explicit SubdivideEffectCaller(int count);

    void apply(kPath& path) override;

private:
    const int mCount;
};

// Splits every segment into several without changing the shape.
class SubdividePathEffect : public PathEffect
{
    Q_OBJECT
public:
    SubdividePathEffect();

    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;

private:
    const qsptr<IntAnimator> mCount;
};

#endif // SUBDIVIDEPATHEFFECT_H
