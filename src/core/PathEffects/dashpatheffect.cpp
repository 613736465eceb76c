/*
 * Replaces a path by dashes whose length is the animated size times the influence, worked out when
 * the caller is made and kept in it for the worker.
 */
#include "dashpatheffect.h"

#include "Animators/qrealanimator.h"

#include "Graphics/kdashpath.h"

DashEffectCaller::DashEffectCaller(float dashLength) : mDashLength(dashLength) {}

void DashEffectCaller::apply(kPath& path)
{
    // The swap leaves path empty to receive the dashes, so its fill type has to be set again.
    kPath src;
    std::swap(src, path);
    path.setFillType(src.fillType());
    kDashPattern pattern;
    pattern.intervals = {mDashLength, mDashLength};
    gDashPath(src, pattern, &path);
}

DashPathEffect::DashPathEffect()
    : PathEffect("dash effect", PathEffectType::DASH),
      mSize(SelfRef::sCreate<QrealAnimator>(5, 0.1, 9999.999, 1, "size"))
{
    ca_addChild(mSize);
    ca_setShownProperty(mSize.get());
}

stdsptr<PathEffectCaller> DashPathEffect::getEffectCaller(const qreal relFrame,
                                                          const qreal influence) const
{
    // Size 5 at influence 0.5 gives dashes and gaps of 2.5.
    return StdSelfRef::sCreate<DashEffectCaller>(
        float(mSize->getEffectiveValue(relFrame) * influence));
}
