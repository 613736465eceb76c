#ifndef RASTEREFFECTCOLLECTION_H
#define RASTEREFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "rastereffect.h"

class SvgExporter;

// Kinds are created from their stored codes; a code of a kind this build lacks, an
// invalid code or a plug-in identifier no loaded plug-in supports fails with an error
// naming it, so the list's reader skips just that effect.
qsptr<RasterEffect> createRasterEffectForNonCustomType(RasterEffectType type);
qsptr<RasterEffect> readIdCreateRasterEffect(kReadStream& src);
qsptr<RasterEffect> readIdCreateRasterEffectXKL(const QDomElement& ele);
void writeRasterEffectType(RasterEffect* effect, kWriteStream& dst);
void writeRasterEffectTypeXKL(RasterEffect* effect, QDomElement& ele);

// The raster effects of a box, in the order they run.
class RasterEffectCollection
    : public DynamicComplexAnimator<RasterEffect, writeRasterEffectType, readIdCreateRasterEffect,
                                    writeRasterEffectTypeXKL, readIdCreateRasterEffectXKL>
{
    Q_OBJECT
public:
    RasterEffectCollection();

    // Appends the frame's callers of the visible effects to the data's effects.
    void addEffects(qreal relFrame, BoxRenderData* data, qreal influence) const;
    bool hasEffects() const { return ca_hasChildren(); }
    // Wraps a box's exported element in the SVG forms of its effects; effects
    // without one are left out of the export.
    QDomElement saveEffectsSVG(SvgExporter& exporter, const iValueRange& range,
                               const QDomElement& element) const;

    // "Add Effect", then the list's own entries; once per menu.
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    // Per side, the largest margin an effect forces, rounded up to tens; recomputed
    // when an effect is added or removed and when one's margin changes.
    const QMargins& getMaxForcedMargin() const { return mMaxForcedMargin; }
    void updateMaxForcedMargin();

signals:
    void forcedMarginChanged();

private:
    QMargins mMaxForcedMargin;
};

#endif // RASTEREFFECTCOLLECTION_H
