/*
 * Freezes the animated distance of a frame into a caller, which replaces the path by its grown or
 * shrunk area without going back to the animator.
 */
#include "solidifypatheffect.h"

#include "Animators/qrealanimator.h"

#include "pathsolidify.h"

SolidifyEffectCaller::SolidifyEffectCaller(double width) : mWidth(width) {}

void SolidifyEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    // The result is written into path itself, so on failure the input is copied back from src.
    if (!gSolidify(mWidth, src, &path))
        path = src;
}

SolidifyPathEffect::SolidifyPathEffect()
    : PathEffect("solidify effect", PathEffectType::SOLIDIFY),
      mDisplacement(SelfRef::sCreate<QrealAnimator>(5, -999.999, 999.999, 1, "displacement"))
{
    ca_addChild(mDisplacement);
    ca_setShownProperty(mDisplacement.get());
}

stdsptr<PathEffectCaller> SolidifyPathEffect::getEffectCaller(const qreal relFrame,
                                                              const qreal influence) const
{
    // The default 5 at influence 0.5 gives a width of 2.5.
    return StdSelfRef::sCreate<SolidifyEffectCaller>(mDisplacement->getEffectiveValue(relFrame) *
                                                     influence);
}
