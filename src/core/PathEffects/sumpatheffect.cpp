/*
 * Folds the contours one at a time into a growing union and replaces the path only after the last
 * step has succeeded.
 */
#include "sumpatheffect.h"

#include "Graphics/kpathops.h"
#include "Segments/pointhelpers.h"

void SumEffectCaller::apply(kPath& path)
{
    const auto parts = gBreakApart(path);
    kPath sum;
    for (const auto& part : parts) {
        kPath united;
        // Nothing has been written to path yet, so leaving here keeps the input.
        if (!gPathOp(sum, part, kPathOp::unite, &united))
            return;
        sum = united;
    }
    sum.setFillType(path.fillType());
    path = sum;
}

SumPathEffect::SumPathEffect() : PathEffect("sum effect", PathEffectType::SUM) {}

stdsptr<PathEffectCaller> SumPathEffect::getEffectCaller(const qreal, const qreal) const
{
    return StdSelfRef::sCreate<SumEffectCaller>();
}
