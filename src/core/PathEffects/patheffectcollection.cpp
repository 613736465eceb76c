/*
 * Keeps the ordered path effects of a box and turns them into the callers of a frame. Reading goes
 * from the stored type code to a built-in effect or, for the custom code, on to an identifier that
 * the loaded plug-ins are asked about; an effect that cannot be made ends in a throw, never in a
 * null entry. For a frame, addEffects walks the list first to last, skips hidden effects and those
 * that want no part at zero influence, and sends plug-in effects through their guards.
 */
#include "patheffectcollection.h"

#include "ReadWrite/kreadstream.h"
#include "XML/xmlexporthelpers.h"
#include "custompatheffect.h"
#include "dashpatheffect.h"
#include "displacepatheffect.h"
#include "duplicatepatheffect.h"
#include "linespatheffect.h"
#include "patheffectsmenu.h"
#include "simplemath.h"
#include "solidifypatheffect.h"
#include "spatialdisplacepatheffect.h"
#include "subdividepatheffect.h"
#include "subpatheffect.h"
#include "sumpatheffect.h"
#include "zigzagpatheffect.h"

namespace {

std::string invalidType(const int code)
{
    return "Invalid path effect type '" + std::to_string(code) + "'";
}

std::string unrecognized(const CustomIdentifier& id)
{
    return "Unrecognized CustomPathEffect identifier " + id.toString().toStdString();
}

// the effect of the first plug-in that supports the identifier, or null
qsptr<PathEffect> createCustom(const CustomIdentifier& id)
{
    // The path of the library that made the effect is stored at once, since the guards name it in
    // their errors.
    QString madeBy;
    const auto effect = PathEffectPlugins::sCreateForIdentifier(id, &madeBy);
    if (effect)
        effect->setPluginPath(madeBy);
    return effect;
}

} // namespace

qsptr<PathEffect> createNonCustomPathEffect(const PathEffectType type)
{
    switch (type) {
    case PathEffectType::DISPLACE:
        return SelfRef::sCreate<DisplacePathEffect>();
    case PathEffectType::DASH:
        return SelfRef::sCreate<DashPathEffect>();
    case PathEffectType::DUPLICATE:
        return SelfRef::sCreate<DuplicatePathEffect>();
    case PathEffectType::SOLIDIFY:
        return SelfRef::sCreate<SolidifyPathEffect>();
    case PathEffectType::SUM:
        return SelfRef::sCreate<SumPathEffect>();
    case PathEffectType::SUB:
        return SelfRef::sCreate<SubPathEffect>();
    case PathEffectType::LINES:
        return SelfRef::sCreate<LinesPathEffect>();
    case PathEffectType::ZIGZAG:
        return SelfRef::sCreate<ZigZagPathEffect>();
    case PathEffectType::SPATIAL_DISPLACE:
        return SelfRef::sCreate<SpatialDisplacePathEffect>();
    case PathEffectType::SUBDIVIDE:
        return SelfRef::sCreate<SubdividePathEffect>();
    case PathEffectType::CUSTOM:
        break;
    }
    // Reached for CUSTOM and for values outside the enumeration, such as 11 or -1, which a cast
    // from a file's code can produce. The readers tell the two cases apart by the code.
    return nullptr;
}

qsptr<PathEffect> readIdCreatePathEffect(kReadStream& src)
{
    qint16 code;
    src.read(&code, sizeof(code));
    if (const auto effect = createNonCustomPathEffect(PathEffectType(code)))
        return effect;
    // No built-in effect was made, so only the custom code may go on; for any other code no
    // identifier is read.
    if (code != qint16(PathEffectType::CUSTOM))
        RuntimeThrow(invalidType(code));
    // The identifier comes right after the type code, in the order in which CustomPathEffect
    // writes them.
    const auto id = CustomIdentifier::sRead(src);
    if (const auto effect = createCustom(id))
        return effect;
    RuntimeThrow(unrecognized(id));
}

qsptr<PathEffect> readIdCreatePathEffectXKL(const QDomElement& ele)
{
    // files hold the code in decimal; only its low 16 bits count, as in the binary form
    const auto code = qint16(XmlExportHelpers::stringToInt(ele.attribute("type")));
    // An attribute of 65537 has become 1 by this point and gives a dash effect.
    if (const auto effect = createNonCustomPathEffect(PathEffectType(code)))
        return effect;
    if (code != qint16(PathEffectType::CUSTOM))
        RuntimeThrow(invalidType(code));
    const auto id = CustomIdentifier::sReadXKL(ele);
    if (const auto effect = createCustom(id))
        return effect;
    RuntimeThrow(unrecognized(id));
}

void writePathEffectType(PathEffect* const effect, kWriteStream& dst)
{
    effect->writeIdentifier(dst);
}

void writePathEffectTypeXKL(PathEffect* const effect, QDomElement& ele)
{
    effect->writeIdentifierXKL(ele);
}

PathEffectCollection::PathEffectCollection()
    : DynamicComplexAnimator(QStringLiteral("path effects"))
{
    // A box without path effects shows no empty list among its properties.
    ca_setHiddenWhenEmpty(true);
}

void PathEffectCollection::addEffects(const qreal relFrame, PathEffectCallerList& list,
                                      const qreal influence) const
{
    // Tested once, as the same influence holds for the whole list.
    const bool zero = isZero4Dec(influence);
    const int count = ca_getNumberOfChildren();
    // room for all at once: growing by appends would allocate again and again
    list.reserve(list.count() + count);
    for (int i = 0; i < count; i++) {
        const auto effect = ca_getChildAt<PathEffect>(i);
        if (!effect->isVisible())
            continue;
        // the code first: a cast for every effect of every box each frame costs
        const auto custom = effect->getEffectType() == PathEffectType::CUSTOM
                                ? dynamic_cast<CustomPathEffect*>(effect)
                                : nullptr;
        // The guards exist on CustomPathEffect only. An effect with the custom code that is not of
        // that class takes the ordinary way below, where chainCaller makes it a new caller each
        // time.
        if (custom) {
            // a plug-in's effect that fails is left out of the frame
            if (zero && custom->guardedSkipZeroInfluence(relFrame))
                continue;
            // Null means that the failure is already reported, so the frame goes on with the
            // remaining effects.
            if (auto caller = custom->guardedEffectCaller(relFrame, influence))
                list << std::move(caller);
            continue;
        }
        if (zero && effect->skipZeroInfluence(relFrame))
            continue;
        // Built-in effects are not guarded: a throw here ends the whole walk, with the callers
        // found so far already in list.
        list << effect->chainCaller(relFrame, influence);
    }
}

void PathEffectCollection::readPathEffect(kReadStream& src)
{
    const auto effect = readIdCreatePathEffect(src);
    // The values are read before the effect joins the list, so a throw while reading leaves the
    // list as it was.
    effect->prp_readProperty_impl(src);
    readInsert(effect);
}

void PathEffectCollection::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The menu may be offered to several lists at once; the entries for this type are added by the
    // first one only.
    if (menu->hasActionsForType<PathEffectCollection>())
        return;
    menu->addedActionsForType<PathEffectCollection>();
    PathEffectsMenu::addPathEffectsToCollectionActionMenu(menu);
    menu->addSeparator();
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}
