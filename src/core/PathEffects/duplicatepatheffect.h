#ifndef DUPLICATEPATHEFFECT_H
#define DUPLICATEPATHEFFECT_H

#include "patheffect.h"

class IntAnimator;
class QPointFAnimator;

// Duplicate frozen at a frame: the path followed by count copies, copy i offset i steps.
class DuplicateEffectCaller : public PathEffectCaller
{
public:
    DuplicateEffectCaller(int count, float dx, float dy);

    void apply(kPath& path) override;

private:
    const int mCount;
    const float mDx;
    const float mDy;
};

// Appends copies of the path, each a further step away.
class DuplicatePathEffect : public PathEffect
{
    Q_OBJECT
public:
    DuplicatePathEffect();

    // influence scales the step, never the count
    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;
    // at zero influence the copies would lie on the path
    bool skipZeroInfluence(qreal relFrame) const override;

private:
    const qsptr<QPointFAnimator> mTranslation;
    const qsptr<IntAnimator> mCount;
};

#endif // DUPLICATEPATHEFFECT_H
