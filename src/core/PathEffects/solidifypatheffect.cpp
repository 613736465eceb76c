#include "solidifypatheffect.h"

#include "pathsolidify.h"

SolidifyEffectCaller::SolidifyEffectCaller(double width) : mWidth(width) {}

void SolidifyEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    if (!gSolidify(mWidth, src, &path))
        path = src;
}
