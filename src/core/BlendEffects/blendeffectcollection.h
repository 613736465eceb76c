#ifndef BLENDEFFECTCOLLECTION_H
#define BLENDEFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "blendeffect.h"

// Kinds are created from their stored codes; an unknown code fails with an error
// naming it, so a list reader skips just that effect.
qsptr<BlendEffect> createBlendEffectForType(BlendEffectType type);
qsptr<BlendEffect> readIdCreateBlendEffect(kReadStream& src);
qsptr<BlendEffect> readIdCreateBlendEffectXKL(const QDomElement& ele);
void writeBlendEffectType(BlendEffect* effect, kWriteStream& dst);
void writeBlendEffectTypeXKL(BlendEffect* effect, QDomElement& ele);

// The blend effects of a box. The list's tree-view visibility is the box's
// switch for blend effects: while hidden, the list is not consulted at all.
class BlendEffectCollection
    : public DynamicComplexAnimator<BlendEffect, writeBlendEffectType, readIdCreateBlendEffect,
                                    writeBlendEffectTypeXKL, readIdCreateBlendEffectXKL>
{
    Q_OBJECT
public:
    BlendEffectCollection();

    // each visible effect in list order
    void blendSetup(ChildRenderData& data, int index, qreal relFrame,
                    QList<ChildRenderData>& delayed) const;
    void drawBlendSetup(kCanvas* canvas) const;
    void detachedBlendSetup(const BoundingBox* box, kCanvas* canvas, kFilterQuality quality,
                            int& index, QList<DelayedDrawFunc>& delayed) const;
    // hidden effects too: they keep their box-list entries
    void detachedBlendUISetup(int& index, QList<DelayedPlacementFunc>& delayed) const;

    // new effects go to the end; "Clear" is one undoable step
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

private:
    template <class F> void forEachVisible(const F& fn) const;
};

#endif // BLENDEFFECTCOLLECTION_H
