#ifndef RASTEREFFECTCOLLECTION_H
#define RASTEREFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "rastereffect.h"

class ShaderEffect;
class ShaderEffectProgram;
class SvgExporter;

// Kinds are created from their stored codes; a code of a kind this build lacks, an
// invalid code or a plug-in identifier no loaded plug-in supports fails with an error
// naming it, so the list's reader skips just that effect.
qsptr<RasterEffect> createRasterEffectForNonCustomType(RasterEffectType type);
qsptr<RasterEffect> readIdCreateRasterEffect(kReadStream& src);
qsptr<RasterEffect> readIdCreateRasterEffectXKL(const QDomElement& ele);
void writeRasterEffectType(RasterEffect* effect, kWriteStream& dst);
// A stored shader effect, made from the loaded definition that fits its identifier; the
// user picks one when several fit. None fitting or none picked fails naming the effect.
qsptr<ShaderEffect> createShaderEffect(const ShaderEffectCreator::Identifier& id);
qsptr<ShaderEffect> readIdCreateShaderEffect(kReadStream& src);
qsptr<ShaderEffect> readIdCreateShaderEffectXKL(const QDomElement& ele);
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
    // The shader effects of the list that run the program render again: it was reloaded.
    void updateIfUsesProgram(const ShaderEffectProgram* program) const;

signals:
    void forcedMarginChanged();

private:
    QMargins mMaxForcedMargin;
};

#endif // RASTEREFFECTCOLLECTION_H
