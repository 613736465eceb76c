/*
 * Creates raster effects from their stored identifiers and runs the list of them that belongs to a
 * box. A stored type code comes first and decides the route: a plug-in identifier, a shader
 * identifier or the table of built-in kinds, each ending in an effect or an exception. For a
 * render or an SVG export the list walks its children in order and passes over invisible ones. It
 * also keeps one combined forced margin, which follows its effects through their signals.
 */
#include "rastereffectcollection.h"

#include "Boxes/boxrenderdata.h"
#include "ReadWrite/customidentifier.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ShaderEffects/shadereffect.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "XML/xmlexporthelpers.h"
#include "blureffect.h"
#include "customrastereffect.h"
#include "dialogsinterface.h"
#include "rastereffectcaller.h"
#include "rastereffectmenucreator.h"
#include "shadoweffect.h"

#include <cmath>

namespace {

qsptr<RasterEffect> createForCode(int code)
{
    // The lookup's null becomes an exception here, so the readers that return this result hand on
    // a real effect.
    if (const auto effect = createRasterEffectForNonCustomType(RasterEffectType(code)))
        return effect;
    RuntimeThrow("Invalid RasterEffect type '" + std::to_string(code) + "'");
}

// the effect of the first plug-in that supports the identifier
qsptr<RasterEffect> createCustom(const CustomIdentifier& id)
{
    // Filled by the lookup and then stored in the effect, which so knows the plug-in it came from.
    QString madeBy;
    const auto effect = RasterEffectPlugins::sCreateForIdentifier(id, &madeBy);
    if (!effect)
        RuntimeThrow("Unrecognized CustomRasterEffect identifier " + id.toString().toStdString());
    effect->setPluginPath(madeBy);
    return effect;
}

int roundUpToTens(int side)
{
    // 13 becomes 20, 20 stays 20 and 0 stays 0, so a side without a forced margin gets no room.
    return int(std::ceil(side * 0.1) * 10);
}

} // namespace

// Gives null for a type outside the built-in table, which includes CUSTOM and CUSTOM_SHADER: those
// need an identifier besides the code.
qsptr<RasterEffect> createRasterEffectForNonCustomType(RasterEffectType type)
{
    for (const auto& kind : RasterEffectMenuCreator::sBuiltIn()) {
        if (kind.type == type)
            return kind.create();
    }
    return nullptr;
}

qsptr<RasterEffect> readIdCreateRasterEffect(kReadStream& src)
{
    // Mirrors RasterEffect::writeIdentifier in width and order. For the two custom types an
    // identifier follows the code in the stream, and it is read before the effect is made.
    qint16 type;
    src.read(&type, sizeof(type));
    if (type == qint16(RasterEffectType::CUSTOM))
        return createCustom(CustomIdentifier::sRead(src));
    if (type == qint16(RasterEffectType::CUSTOM_SHADER))
        return readIdCreateShaderEffect(src);
    return createForCode(type);
}

qsptr<RasterEffect> readIdCreateRasterEffectXKL(const QDomElement& ele)
{
    // The same codes as in the binary form, but kept as text in the element's attribute; a custom
    // identifier is read from the same element.
    const int type = XmlExportHelpers::stringToInt(ele.attribute("type"));
    if (type == int(RasterEffectType::CUSTOM))
        return createCustom(CustomIdentifier::sReadXKL(ele));
    if (type == int(RasterEffectType::CUSTOM_SHADER))
        return readIdCreateShaderEffectXKL(ele);
    return createForCode(type);
}

qsptr<ShaderEffect> createShaderEffect(const ShaderEffectCreator::Identifier& id)
{
    const auto candidates = ShaderEffectCreator::sGetBestCompatibleEffects(id);
    std::shared_ptr<ShaderEffectCreator> chosen;
    // A single match is taken without asking. With several matches and no dialogs instance nobody
    // can choose, so chosen stays empty and the call fails just as it does with no match.
    if (candidates.count() == 1)
        chosen = candidates.first();
    else if (candidates.count() > 1 && DialogsInterface::instance())
        chosen = DialogsInterface::instance()->execShaderChoice(id.name, candidates);
    // a refused choice is a missing shader
    if (!chosen)
        RuntimeThrow("No compatible ShaderEffect found for " + id.name + "\n(" + id.grePath + ")");
    return chosen->create();
}

qsptr<ShaderEffect> readIdCreateShaderEffect(kReadStream& src)
{
    return createShaderEffect(ShaderEffectCreator::sReadIdentifier(src));
}

qsptr<ShaderEffect> readIdCreateShaderEffectXKL(const QDomElement& ele)
{
    return createShaderEffect(ShaderEffectCreator::sReadIdentifierXKL(ele));
}

// A free function because the base class template takes its writers and readers as template
// arguments; the virtual call behind it lets a kind write more than its code.
void writeRasterEffectType(RasterEffect* effect, kWriteStream& dst)
{
    effect->writeIdentifier(dst);
}

void writeRasterEffectTypeXKL(RasterEffect* effect, QDomElement& ele)
{
    effect->writeIdentifierXKL(ele);
}

RasterEffectCollection::RasterEffectCollection()
    : DynamicComplexAnimator(QStringLiteral("raster effects"))
{
    ca_setHiddenWhenEmpty(true);
    // an effect's margin may change with its values: the list follows it
    connect(this, &ComplexAnimator::ca_childAdded, this, [this](Property* child) {
        // The cast relies on the list holding nothing but raster effects, which its template
        // argument sets.
        connect(static_cast<RasterEffect*>(child), &RasterEffect::forcedMarginChanged, this,
                &RasterEffectCollection::updateMaxForcedMargin);
        // The new effect may already force a margin, and no signal of its own would announce that.
        updateMaxForcedMargin();
    });
    connect(this, &ComplexAnimator::ca_childRemoved, this, [this](Property* child) {
        // A removed effect can live on while something else holds it; without the disconnect its
        // margin changes would still trigger a recomputation here.
        disconnect(static_cast<RasterEffect*>(child), &RasterEffect::forcedMarginChanged, this,
                   &RasterEffectCollection::updateMaxForcedMargin);
        updateMaxForcedMargin();
    });
}

void RasterEffectCollection::addEffects(qreal relFrame, BoxRenderData* data, qreal influence) const
{
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<RasterEffect*>(child.get());
        if (!effect->isVisible())
            continue;
        // Callers are added in list order, which is the order the effects run in. A null caller
        // means the effect does nothing at this frame or failed in it, and the others still run.
        if (const auto caller = effect->frameCaller(relFrame, data->fResolution, influence, data))
            data->effectsRenderer().add(caller);
    }
}

QDomElement RasterEffectCollection::saveEffectsSVG(SvgExporter& exporter, const iValueRange& range,
                                                   const QDomElement& element) const
{
    // Each effect receives the result of the one before it, so with a blur followed by a shadow
    // the shadow is applied to the blurred element. With no exported effect the element comes back
    // as it was.
    QDomElement result = element;
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<RasterEffect*>(child.get());
        // a switched-off effect is not drawn: the export holds what is
        if (!effect->isVisible())
            continue;
        // the other kinds have no SVG form and are left out of the export
        switch (effect->getType()) {
        // The type code alone vouches for the cast, so a class reporting BLUR has to be a
        // BlurEffect, and likewise for SHADOW.
        case RasterEffectType::BLUR:
            result = static_cast<BlurEffect*>(effect)->saveBlurSVG(exporter, range, result);
            break;
        case RasterEffectType::SHADOW:
            result = static_cast<ShadowEffect*>(effect)->saveShadowSVG(exporter, range, result);
            break;
        default:
            break;
        }
    }
    return result;
}

void RasterEffectCollection::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The mark keeps a menu that is set up more than once from getting a second "Add Effect".
    if (menu->hasActionsForType<RasterEffectCollection>())
        return;
    menu->addedActionsForType<RasterEffectCollection>();
    // The adder is a member of the base template, and the menu creator instantiates addEffects for
    // exactly that class; another class here needs its own instantiation there.
    RasterEffectMenuCreator::addEffects<DynamicComplexAnimatorBase<RasterEffect>>(
        menu->addMenu("Add Effect"), &DynamicComplexAnimatorBase<RasterEffect>::addChild);
    menu->addSeparator();
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}

void RasterEffectCollection::updateMaxForcedMargin()
{
    // Starts at zero on each side, so the result does not go below zero and an empty list ends
    // with no margin.
    QMargins margin;
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<RasterEffect*>(child.get());
        if (!effect->forceMargin())
            continue;
        const QMargins m = effect->getMargin();
        // Sides are taken separately: effects with left 12, top 0 and left 5, top 31 combine to
        // left 12, top 31, which the rounding below turns into 20 and 40.
        margin.setLeft(qMax(margin.left(), m.left()));
        margin.setTop(qMax(margin.top(), m.top()));
        margin.setRight(qMax(margin.right(), m.right()));
        margin.setBottom(qMax(margin.bottom(), m.bottom()));
    }
    margin = QMargins(roundUpToTens(margin.left()), roundUpToTens(margin.top()),
                      roundUpToTens(margin.right()), roundUpToTens(margin.bottom()));
    // The new margin is stored before the signal goes out, so a receiver that calls
    // getMaxForcedMargin sees it. The comparison is with the previous value, not the largest one
    // announced: a side going 20, 10, 20 signals again on its return to 20.
    const QMargins old = mMaxForcedMargin;
    mMaxForcedMargin = margin;
    // Containers only need to hear of more room; a smaller margin waits.
    if (margin.left() > old.left() || margin.top() > old.top() || margin.right() > old.right() ||
        margin.bottom() > old.bottom())
        emit forcedMarginChanged();
}

void RasterEffectCollection::updateIfUsesProgram(const ShaderEffectProgram* const program) const
{
    // Effects of other kinds fail the cast and are passed over. Programs are compared by address,
    // so the caller has to pass the same object the effects hold.
    for (const auto& child : ca_getChildren()) {
        const auto effect = dynamic_cast<ShaderEffect*>(child.get());
        if (effect && effect->getProgram() == program)
            effect->prp_afterWholeInfluenceRangeChanged();
    }
}
