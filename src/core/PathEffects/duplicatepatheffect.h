#ifndef DUPLICATEPATHEFFECT_H
#define DUPLICATEPATHEFFECT_H

#include "patheffectcaller.h"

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

#endif // DUPLICATEPATHEFFECT_H
