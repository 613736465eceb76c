#ifndef SUBDIVIDEPATHEFFECT_H
#define SUBDIVIDEPATHEFFECT_H

#include "patheffectcaller.h"

// Subdivide frozen at a frame: every segment split into count + 1 pieces, shape kept.
class SubdivideEffectCaller : public PathEffectCaller
{
public:
    explicit SubdivideEffectCaller(int count);

    void apply(kPath& path) override;

private:
    const int mCount;
};

#endif // SUBDIVIDEPATHEFFECT_H
