/*
 * Adds shifted copies of a path to itself. The count and the step are read at the frame, the step
 * is weighted by the influence, and the caller appends the copies behind the original contours.
 */
#include "duplicatepatheffect.h"

#include "Animators/intanimator.h"
#include "Animators/qpointfanimator.h"

DuplicateEffectCaller::DuplicateEffectCaller(int count, float dx, float dy)
    : mCount(count), mDx(dx), mDy(dy)
{
}

void DuplicateEffectCaller::apply(kPath& path)
{
    // Taken before the loop because path grows with each pass; adding path itself would double it
    // every time. With count 2 and a step of (10, 10) the copies lie at (10, 10) and (20, 20).
    const kPath copy = path;
    for (int i = 1; i <= mCount; i++)
        path.addPath(copy, i * mDx, i * mDy);
}

DuplicatePathEffect::DuplicatePathEffect()
    : PathEffect("duplicate effect", PathEffectType::DUPLICATE),
      mTranslation(SelfRef::sCreate<QPointFAnimator>("translation")),
      mCount(SelfRef::sCreate<IntAnimator>(1, 0, 25, 1, "count"))
{
    mTranslation->setBaseValue(QPointF(10, 10));
    mTranslation->setPrefferedValueStep(1);
    ca_addChild(mTranslation);
    ca_addChild(mCount);
}

stdsptr<PathEffectCaller> DuplicatePathEffect::getEffectCaller(const qreal relFrame,
                                                               const qreal influence) const
{
    return StdSelfRef::sCreate<DuplicateEffectCaller>(
        mCount->getEffectiveIntValue(relFrame),
        float(mTranslation->getEffectiveXValue(relFrame) * influence),
        float(mTranslation->getEffectiveYValue(relFrame) * influence));
}

bool DuplicatePathEffect::skipZeroInfluence(const qreal relFrame) const
{
    // A count of 0 answers false, and the caller then runs without adding anything.
    return mCount->getEffectiveIntValue(relFrame) > 0;
}
