#ifndef DASHPATHEFFECT_H
#define DASHPATHEFFECT_H

#include "patheffect.h"

class QrealAnimator;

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

// Cuts the path into dashes and gaps of one length.
class DashPathEffect : public PathEffect
{
    Q_OBJECT
public:
    DashPathEffect();

    // influence scales the length
    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;

private:
    const qsptr<QrealAnimator> mSize;
};

#endif // DASHPATHEFFECT_H
