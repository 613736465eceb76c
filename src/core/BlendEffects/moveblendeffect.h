#ifndef MOVEBLENDEFFECT_H
#define MOVEBLENDEFFECT_H

#include "blendeffect.h"

class IntAnimator;

// Draws its box a whole number of places higher or lower among its siblings.
class MoveBlendEffect : public BlendEffect
{
    Q_OBJECT
public:
    MoveBlendEffect();

    IntAnimator* getZIndexAnimator() const { return mZIndex.get(); }
    int zIndex(qreal relFrame) const;
    // the places to move in the running count of drawn boxes: moving up passes the
    // box's own place too, so a positive z-index counts one more
    int calcDIndex(qreal relFrame) const;

    void blendSetup(ChildRenderData& data, int index, qreal relFrame,
                    QList<ChildRenderData>& delayed) const override;
    void detachedBlendUISetup(qreal relFrame, int index,
                              QList<DelayedPlacementFunc>& delayed) override;
    void detachedBlendSetup(const BoundingBox* box, qreal relFrame, kCanvas* canvas,
                            kFilterQuality quality, int index,
                            QList<DelayedDrawFunc>& delayed) const override;
    void drawBlendSetup(qreal relFrame, kCanvas* canvas) const override;

private:
    const qsptr<IntAnimator> mZIndex;
};

#endif // MOVEBLENDEFFECT_H
