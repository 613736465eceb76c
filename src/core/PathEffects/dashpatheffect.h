#ifndef DASHPATHEFFECT_H
#define DASHPATHEFFECT_H

#include "patheffectcaller.h"

// Dash frozen at a frame: dashes and gaps of one length along the centre line.
class DashEffectCaller : public PathEffectCaller
{
public:
    explicit DashEffectCaller(float dashLength);

    // A length that is not positive and finite, or one that would cut more than a
    // million dashes, leaves an empty path with the source's fill type.
    void apply(kPath& path) override;

private:
    const float mDashLength;
};

#endif // DASHPATHEFFECT_H
