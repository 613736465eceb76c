#include "duplicatepatheffect.h"

DuplicateEffectCaller::DuplicateEffectCaller(int count, float dx, float dy)
    : mCount(count), mDx(dx), mDy(dy)
{
}

void DuplicateEffectCaller::apply(kPath& path)
{
    const kPath copy = path;
    for (int i = 1; i <= mCount; i++)
        path.addPath(copy, i * mDx, i * mDy);
}
