#ifndef BLENDEFFECTBOXSHADOW_H
#define BLENDEFFECTBOXSHADOW_H

#include "Boxes/kboxorsound.h"

#include <QPointer>

class BlendEffect;
class BoundingBox;

// A row of a layer's box list standing for a box where one of its blend effects
// draws it. It borrows its name, timeline and visibility from the box and the
// effect; the layer makes and drops such rows itself, they are never saved and
// never drawn.
class BlendEffectBoxShadow : public kBoxOrSound
{
    Q_OBJECT
public:
    BlendEffectBoxShadow(BoundingBox* box, BlendEffect* effect);

    BoundingBox* getBox() const;
    BlendEffect* getEffect() const;
    qsptr<BlendEffectBoxShadow> createLink() const;

    BlendEffectBoxShadow* toBlendEffectBoxShadow() override { return this; }
    bool SWT_shouldBeVisible(const SWT_RulesCollection& rules, bool parentSatisfies,
                             bool parentMainTarget) const override;
    QMimeData* SWT_createMimeData() override { return nullptr; }
    void prp_readProperty_impl(kReadStream&) override {}
    void prp_writeProperty_impl(kWriteStream&) const override {}
    void prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                  const iValueRange& absFrameRange, int rowHeight) override;
    void prp_setupTreeViewMenu(TypeMenu<Property>*) override {}

private:
    const QPointer<BoundingBox> mBox;
    const QPointer<BlendEffect> mEffect;
};

#endif // BLENDEFFECTBOXSHADOW_H
