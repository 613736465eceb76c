/*
 * Keeps the shared list of loaded shader effect definitions and finds those that fit an effect
 * stored in a project. A stored effect is known by its name, its definition path and the ordered
 * types of its properties. The write methods put these out and the sRead methods bring them back,
 * so both sides must agree on order and codes. The lookups then walk the list, which has no lock,
 * from an exact path down to a mere match of types.
 */
#include "shadereffectcreator.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xmlexporthelpers.h"
#include "exceptions.h"
#include "shadereffect.h"
#include "shadereffectprogram.h"

#include <QDomElement>

QList<std::shared_ptr<ShaderEffectCreator>> ShaderEffectCreator::sEffectCreators;

// Tries the concrete creator classes in turn. A null pointer fails every cast, so it ends in the
// throw just as an unknown class does.
ShaderPropertyType creatorPropertyType(ShaderPropertyCreator* const creator)
{
    if (dynamic_cast<QrealAnimatorCreator*>(creator))
        return floatProperty;
    if (dynamic_cast<IntAnimatorCreator*>(creator))
        return intProperty;
    if (dynamic_cast<QPointFAnimatorCreator*>(creator))
        return vec2Property;
    if (dynamic_cast<ColorAnimatorCreator*>(creator))
        return colorProperty;
    RuntimeThrow("Unsupported type");
}

ShaderEffectCreator::ShaderEffectCreator(
    const QString& name, const QString& grePath,
    const QList<std::shared_ptr<ShaderPropertyCreator>>& propertyCreators, const QString& menuPath,
    std::unique_ptr<ShaderEffectProgram>&& program)
    : fName(name), fGrePath(grePath), fPropertyCreators(propertyCreators), fMenuPath(menuPath),
      fProgram(std::move(program))
{
}

ShaderEffectCreator::~ShaderEffectCreator() = default;

// The effect receives plain pointers to this creator and its program, so both must outlive it.
qsptr<ShaderEffect> ShaderEffectCreator::create() const
{
    return SelfRef::sCreate<ShaderEffect>(fName, this, fProgram.get(), fPropertyCreators);
}

// Compares the count, then type by type in order; property names play no part. Stored float, vec2
// fits a definition with float then vec2, but not one with vec2 then float.
bool ShaderEffectCreator::compatible(const QList<ShaderPropertyType>& types) const
{
    if (types.count() != fPropertyCreators.count())
        return false;
    for (int i = 0; i < types.count(); i++) {
        const int code = types.at(i);
        const auto creator = fPropertyCreators.at(i).get();
        // The sRead methods cast stored codes to the enum unchecked, so a code outside 0 to 3 is
        // turned down here.
        if (code < 0 || code > 3 || !creator)
            return false;
        try {
            if (creatorPropertyType(creator) != code)
                return false;
        } catch (...) {
            // An unsupported creator counts as a mismatch, so one such definition does not stop a
            // search over the whole list.
            return false;
        }
    }
    return true;
}

// sReadIdentifier takes these fields back in the same order; the count precedes the codes because
// it tells the reader where they end.
void ShaderEffectCreator::writeIdentifier(kWriteStream& dst) const
{
    dst << fName;
    dst << fGrePath;
    dst << int(fPropertyCreators.count());
    for (const auto& creator : fPropertyCreators)
        dst << int(creatorPropertyType(creator.get()));
}

void ShaderEffectCreator::writeIdentifierXKL(QDomElement& ele) const
{
    QStringList codes;
    for (const auto& creator : fPropertyCreators)
        codes << QString::number(int(creatorPropertyType(creator.get())));
    // The attributes are set once all codes are known, so a throw above leaves the element as it
    // was. Codes 0, 2 and 3 are stored as "0,2,3".
    ele.setAttribute("name", fName);
    ele.setAttribute("grePath", fGrePath);
    ele.setAttribute("properties", codes.join(','));
}

void ShaderEffectCreator::reloadProgram(QOpenGLFunctions_3_3_Core* const gl,
                                        const QString& fragPath)
{
    try {
        fProgram->reloadFragmentShader(gl, fragPath);
    } catch (...) {
        RuntimeThrow("Failed to load a new version of '" + fragPath + "'");
    }
}

ShaderEffectCreator::Identifier ShaderEffectCreator::sReadIdentifier(kReadStream& src)
{
    Identifier id;
    src >> id.name;
    src >> id.grePath;
    int count;
    src >> count;
    for (int i = 0; i < count; i++) {
        int code;
        src >> code;
        id.types << ShaderPropertyType(code);
    }
    return id;
}

ShaderEffectCreator::Identifier ShaderEffectCreator::sReadIdentifierXKL(const QDomElement& ele)
{
    Identifier id;
    id.grePath = ele.attribute("grePath");
    id.name = ele.attribute("name");
    const QString properties = ele.attribute("properties");
    // Splitting an empty string would give one empty piece, not none, so a definition without
    // properties returns here with an empty type list.
    if (properties.isEmpty())
        return id;
    for (const auto& piece : properties.split(','))
        id.types << ShaderPropertyType(XmlExportHelpers::stringToInt(piece));
    return id;
}

std::shared_ptr<ShaderEffectCreator> ShaderEffectCreator::sWithGrePath(const QString& path)
{
    for (const auto& creator : sEffectCreators) {
        if (creator->fGrePath == path)
            return creator;
    }
    return nullptr;
}

std::shared_ptr<ShaderEffectCreator>
ShaderEffectCreator::sWithGrePathAndCompatible(const QString& path,
                                               const QList<ShaderPropertyType>& types)
{
    const auto creator = sWithGrePath(path);
    return creator && creator->compatible(types) ? creator : nullptr;
}

QList<std::shared_ptr<ShaderEffectCreator>> ShaderEffectCreator::sWithName(const QString& name)
{
    QList<std::shared_ptr<ShaderEffectCreator>> result;
    for (const auto& creator : sEffectCreators) {
        if (creator->fName == name)
            result << creator;
    }
    return result;
}

QList<std::shared_ptr<ShaderEffectCreator>>
ShaderEffectCreator::sWithCompatibleProps(const QList<ShaderPropertyType>& types)
{
    QList<std::shared_ptr<ShaderEffectCreator>> result;
    for (const auto& creator : sEffectCreators) {
        if (creator->compatible(types))
            result << creator;
    }
    return result;
}

QList<std::shared_ptr<ShaderEffectCreator>>
ShaderEffectCreator::sWithNameAndCompatible(const QString& name,
                                            const QList<ShaderPropertyType>& types)
{
    QList<std::shared_ptr<ShaderEffectCreator>> result;
    for (const auto& creator : sWithName(name)) {
        if (creator->compatible(types))
            result << creator;
    }
    return result;
}

// With glow, blur and tint loaded in that order, all of fitting types, a stored name blur and an
// unknown path give blur, glow, tint. The list is empty when nothing fits.
QList<std::shared_ptr<ShaderEffectCreator>>
ShaderEffectCreator::sGetBestCompatibleEffects(const Identifier& id)
{
    if (const auto atPath = sWithGrePathAndCompatible(id.grePath, id.types))
        return {atPath};
    auto result = sWithNameAndCompatible(id.name, id.types);
    for (const auto& creator : sWithCompatibleProps(id.types)) {
        if (!result.contains(creator))
            result << creator;
    }
    return result;
}

void ShaderEffectCreator::sForEveryEffect(const EffectVisitor& visitor)
{
    for (const auto& creator : sEffectCreators) {
        // The lambda holds its own shared pointer, so a visitor may keep it past this loop. The
        // visitor must not load or close definitions, as that changes the list being walked.
        visitor(creator->fName, creator->fMenuPath,
                [creator]() -> qsptr<ShaderEffect> { return creator->create(); });
    }
}

void ShaderEffectCreator::sCloseAll()
{
    // Effects and passes still point at them: they stay alive, offered no more.
    static QList<std::shared_ptr<ShaderEffectCreator>> sClosed;
    for (const auto& creator : sEffectCreators)
        creator->fProgram->closeEnginePool();
    sClosed << sEffectCreators;
    sEffectCreators.clear();
}
