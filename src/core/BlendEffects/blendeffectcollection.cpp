/*
 * Stores a box's blend effects and passes each drawing or list-building request on to them in list
 * order. Effects are created from a numeric type code, both for the menu and for the two file
 * formats. Drawing skips hidden effects, while building the box list includes them. The list's own
 * switch is saved after its effects.
 */
#include "blendeffectcollection.h"

#include "moveblendeffect.h"
#include "targetedblendeffect.h"

#include "XML/xklpropertyhelpers.h"

// the first version whose files hold blend effect lists
static constexpr int sFirstListVersion = 12;

qsptr<BlendEffect> createBlendEffectForType(const BlendEffectType type)
{
    switch (type) {
    case BlendEffectType::move:
        return SelfRef::sCreate<MoveBlendEffect>();
    case BlendEffectType::targeted:
        return SelfRef::sCreate<TargetedBlendEffect>();
    }
    // Reached for a code outside the enum, since the switch has no default: code 7 throws "Invalid
    // blend effect type '7'". A new type needs a case above, and existing codes must keep their
    // numbers because files store them.
    RuntimeThrow("Invalid blend effect type '" + std::to_string(int(type)) + "'");
}

qsptr<BlendEffect> readIdCreateBlendEffect(kReadStream& src)
{
    return createBlendEffectForType(BlendEffectType(kEffect::sReadCode(src)));
}

qsptr<BlendEffect> readIdCreateBlendEffectXKL(const QDomElement& ele)
{
    return createBlendEffectForType(BlendEffectType(kEffect::sReadCodeXKL(ele)));
}

void writeBlendEffectType(BlendEffect* effect, kWriteStream& dst)
{
    effect->writeIdentifier(dst);
}

void writeBlendEffectTypeXKL(BlendEffect* effect, QDomElement& ele)
{
    effect->writeIdentifierXKL(ele);
}

BlendEffectCollection::BlendEffectCollection()
    : DynamicComplexAnimator(QStringLiteral("blend effects"))
{
}

template <class F> void BlendEffectCollection::forEachVisible(const F& fn) const
{
    // Only each effect's own switch is tested. The list's switch is not, so callers must check
    // that before they ask the list.
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<BlendEffect*>(child.get());
        if (effect->isVisible())
            fn(effect);
    }
}

void BlendEffectCollection::blendSetup(ChildRenderData& data, const int index, const qreal relFrame,
                                       QList<ChildRenderData>& delayed) const
{
    // All effects work on the same data entry, so a clip added by one is already there when the
    // next one runs.
    forEachVisible(
        [&](BlendEffect* effect) { effect->blendSetup(data, index, relFrame, delayed); });
}

void BlendEffectCollection::drawBlendSetup(kCanvas* const canvas) const
{
    // Direct drawing uses the animator's current frame, whereas blendSetup() is given its frame by
    // the caller.
    const qreal relFrame = anim_getCurrentRelFrame();
    forEachVisible([&](BlendEffect* effect) { effect->drawBlendSetup(relFrame, canvas); });
}

void BlendEffectCollection::detachedBlendSetup(const BoundingBox* const box, kCanvas* const canvas,
                                               const kFilterQuality quality, int& index,
                                               QList<DelayedDrawFunc>& delayed) const
{
    const qreal relFrame = anim_getCurrentRelFrame();
    // The effects take index by value, so the caller's number is the same for each of them and
    // unchanged afterwards.
    forEachVisible([&](BlendEffect* effect) {
        effect->detachedBlendSetup(box, relFrame, canvas, quality, index, delayed);
    });
}

void BlendEffectCollection::detachedBlendUISetup(int& index,
                                                 QList<DelayedPlacementFunc>& delayed) const
{
    const qreal relFrame = anim_getCurrentRelFrame();
    // Goes through the children directly rather than through forEachVisible(), which would drop
    // the rows of hidden effects and with them the switch to show them again.
    for (const auto& child : ca_getChildren())
        static_cast<BlendEffect*>(child.get())->detachedBlendUISetup(relFrame, index, delayed);
}

void BlendEffectCollection::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The type is registered with the menu first, so a second list sharing the same menu does not
    // add these actions twice.
    if (!menu->hasActionsForType<BlendEffectCollection>()) {
        menu->addedActionsForType<BlendEffectCollection>();
        const auto addNew = [menu, this](const QString& text, const BlendEffectType type) {
            const auto action = menu->addAction(text);
            // The action works on the list it is handed, not on this one. The type is captured by
            // value because the action runs after this method has returned.
            menu->connectAction<BlendEffectCollection>(
                this, action, [type](BlendEffectCollection* list) {
                    list->addChild(createBlendEffectForType(type));
                });
        };
        addNew("New Move Effect", BlendEffectType::move);
        addNew("New Targeted Effect", BlendEffectType::targeted);
        menu->addSeparator();
    }
    // Outside the check, so the base class is asked for its entries on every call.
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}

void BlendEffectCollection::prp_writeProperty_impl(kWriteStream& dst) const
{
    DynamicComplexAnimator::prp_writeProperty_impl(dst);
    // Written after the effects; the reader must take it in the same place.
    dst << SWT_isVisible();
}

void BlendEffectCollection::prp_readProperty_impl(kReadStream& src)
{
    // Nothing was stored for such files, so not a byte may be read; the list and its switch stay
    // as they were.
    if (src.klFileVersion() < sFirstListVersion)
        return;
    DynamicComplexAnimator::prp_readProperty_impl(src);
    bool enabled;
    src >> enabled;
    SWT_setVisible(enabled);
}

// The box's switch, as the binary record's last flag; the box's container tells its layer
// once the box is read.
QDomElement BlendEffectCollection::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    return XklExportHelpers::writeShownFlag(DynamicComplexAnimator::prp_writePropertyXKL_impl(exp),
                                            *this, exp);
}

void BlendEffectCollection::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    // Effects first, then the switch, in the same order as the binary reader.
    DynamicComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
    SWT_setVisible(XklExportHelpers::readShownFlag(ele));
}
