#include "dashpatheffect.h"

#include "Graphics/kdashpath.h"

DashEffectCaller::DashEffectCaller(float dashLength) : mDashLength(dashLength) {}

void DashEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    path.setFillType(src.fillType());
    kDashPattern pattern;
    pattern.intervals = {mDashLength, mDashLength};
    gDashPath(src, pattern, &path);
}
