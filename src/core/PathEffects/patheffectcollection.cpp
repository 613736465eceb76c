#include "patheffectcollection.h"

#include "ReadWrite/kreadstream.h"
#include "XML/xmlexporthelpers.h"
#include "custompatheffect.h"
#include "simplemath.h"

namespace {

// Why a code that gave no built-in effect cannot be read; empty for the plug-in code.
std::string refusal(const int code)
{
    if (code >= int(PathEffectType::DISPLACE) && code <= int(PathEffectType::SUBDIVIDE))
        return "Path effect type '" + std::to_string(code) + "' is not available";
    if (code != int(PathEffectType::CUSTOM))
        return "Invalid path effect type '" + std::to_string(code) + "'";
    return std::string();
}

std::string unrecognized(const CustomIdentifier& id)
{
    return "Unrecognized CustomPathEffect identifier " + id.toString().toStdString();
}

} // namespace

qsptr<PathEffect> createNonCustomPathEffect(const PathEffectType type)
{
    Q_UNUSED(type)
    return nullptr;
}

qsptr<PathEffect> readIdCreatePathEffect(kReadStream& src)
{
    qint16 code;
    src.read(&code, sizeof(code));
    if (const auto effect = createNonCustomPathEffect(PathEffectType(code)))
        return effect;
    const auto why = refusal(code);
    if (!why.empty())
        RuntimeThrow(why);
    const auto id = CustomIdentifier::sRead(src);
    // the first plug-in that supports the identifier decides
    if (const auto effect = PathEffectPlugins::sCreateForIdentifier(id))
        return effect;
    RuntimeThrow(unrecognized(id));
}

qsptr<PathEffect> readIdCreatePathEffectXKL(const QDomElement& ele)
{
    // files hold the code in decimal; only its low 16 bits count, as in the binary form
    const auto code = qint16(XmlExportHelpers::stringToInt(ele.attribute("type")));
    if (const auto effect = createNonCustomPathEffect(PathEffectType(code)))
        return effect;
    const auto why = refusal(code);
    if (!why.empty())
        RuntimeThrow(why);
    const auto id = CustomIdentifier::sReadXKL(ele);
    if (const auto effect = PathEffectPlugins::sCreateForIdentifier(id))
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

PathEffectCollection::PathEffectCollection() : DynamicComplexAnimator("path effects")
{
    ca_setHiddenWhenEmpty(true);
}

void PathEffectCollection::addEffects(const qreal relFrame, PathEffectCallerList& list,
                                      const qreal influence) const
{
    const bool zero = isZero4Dec(influence);
    const int count = ca_getNumberOfChildren();
    for (int i = 0; i < count; i++) {
        const auto effect = ca_getChildAt<PathEffect>(i);
        if (!effect->isVisible())
            continue;
        if (zero && effect->skipZeroInfluence(relFrame))
            continue;
        list << effect->getEffectCaller(relFrame, influence);
    }
}

void PathEffectCollection::readPathEffect(kReadStream& src)
{
    const auto effect = readIdCreatePathEffect(src);
    effect->prp_readProperty_impl(src);
    readInsert(effect);
}

void PathEffectCollection::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    if (menu->hasActionsForType<PathEffectCollection>())
        return;
    menu->addedActionsForType<PathEffectCollection>();
    menu->addSeparator();
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}
