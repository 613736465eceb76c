#ifndef TARGETEDBLENDEFFECT_H
#define TARGETEDBLENDEFFECT_H

#include "blendeffect.h"

class BoxTargetProperty;
class ComboBoxProperty;

// Draws its box directly above or below another box of the same layer.
class TargetedBlendEffect : public BlendEffect
{
    Q_OBJECT
public:
    TargetedBlendEffect();

    ComboBoxProperty* getPositionProperty() const { return mPosition.get(); }
    BoxTargetProperty* getTargetProperty() const { return mTarget.get(); }
    BoundingBox* target() const;
    bool above() const;

    void blendSetup(ChildRenderData& data, int index, qreal relFrame,
                    QList<ChildRenderData>& delayed) const override;
    void detachedBlendUISetup(qreal relFrame, int index,
                              QList<DelayedPlacementFunc>& delayed) override;
    void detachedBlendSetup(const BoundingBox* box, qreal relFrame, kCanvas* canvas,
                            kFilterQuality quality, int index,
                            QList<DelayedDrawFunc>& delayed) const override;
    void drawBlendSetup(qreal relFrame, kCanvas* canvas) const override;

private:
    // whether a gap between two drawn boxes is the place next to the target; the
    // gap's count does not matter
    std::function<bool(BoundingBox*, BoundingBox*)> gapTest() const;

    const qsptr<ComboBoxProperty> mPosition;
    const qsptr<BoxTargetProperty> mTarget;
};

#endif // TARGETEDBLENDEFFECT_H
