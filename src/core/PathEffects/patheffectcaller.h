#ifndef PATHEFFECTCALLER_H
#define PATHEFFECTCALLER_H

#include "Graphics/kpath.h"
#include "smartPointers/stdselfref.h"

#include <QVector>

// One path effect frozen at one frame. Made on the GUI thread and applied on a worker,
// so it holds copies of every value it needs and never the effect itself.
class PathEffectCaller : public StdSelfRef
{
public:
    // Rewrites path in place. A built-in caller never changes itself here, so one may
    // serve several tasks at once.
    virtual void apply(kPath& path) = 0;
};

// a vector: a list would allocate a node for each caller on every frame
using PathEffectCallerList = QVector<stdsptr<PathEffectCaller>>;

// each caller in turn on the result of the one before
inline void gApplyCallers(const PathEffectCallerList& callers, kPath& path)
{
    for (const auto& caller : callers)
        caller->apply(path);
}

#endif // PATHEFFECTCALLER_H
