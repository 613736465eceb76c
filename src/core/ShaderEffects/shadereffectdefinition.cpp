/*
 * Turns a ".gre" XML definition and the ".frag" beside it into a registered ShaderEffectCreator.
 * The loader at the end drives the rest: it parses the document, collects properties and glValues,
 * builds the script blueprint from them, has the scripts checked, creates the GL program and
 * registers the creator last. Each property yields two objects, one for the editor side and one
 * for its uniform, kept at the same index of two lists. The attribute readers turn text into
 * values or throw, and each outer layer adds where in the definition it happened.
 */
#include "shadereffectdefinition.h"

#include "exceptions.h"
#include "shadereffectcreator.h"
#include "shadereffectprogram.h"
#include "shaderpropertycreators.h"
#include "shadervaluehandler.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>

#include <cmath>

namespace {

// An optional minus, then a run of digits and dots. This checks the shape alone: "1.2.3" passes
// here and is settled by captured(), while "1e3" does not match.
const QString sNumber = "(-?[\\.|\\d]+)";
// At least one separating character is required, with blanks allowed around it, so "[1, 2]" and
// "[1 2]" both hold two numbers but "[12]" does not.
const QString sSeparator = "\\s*[,|\\s+]\\s*";

// Builds a bracketed list with one capture group per component, numbered from 1 because group 0 is
// the whole match. Each caller gets its own object, since QRegExp keeps the captures of its last
// match inside itself.
QRegExp pattern(const int components)
{
    QString text = "\\[\\s*" + sNumber;
    for (int i = 1; i < components; i++)
        text += sSeparator + sNumber;
    return QRegExp(text + "\\s*\\]");
}

QString invalidValue(const QString& attribute, const QString& text, const QString& property)
{
    // Ends in a line break because callers append the "Expected ..." part as a second line.
    return "Invalid '" + attribute + "' value \"" + text + "\" for '" + property + "'.\n";
}

// a capture the pattern let through but that is no number counts as 0
double captured(const QRegExp& exp, const int index)
{
    bool ok = false;
    const double value = exp.cap(index).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The position in the list is cast straight to GLValueType, so the order of the names must follow
// the enum: "vec3" gives 2. A name that is not listed gets 0, the same as "float", without an
// error.
GLValueType glValueType(const QString& text)
{
    static const QStringList sTypes = {"float", "vec2",  "vec3",  "vec4",
                                       "int",   "ivec2", "ivec3", "ivec4"};
    const int index = sTypes.indexOf(text);
    return GLValueType(index < 0 ? 0 : index);
}

template <class F>
auto attrTo(const QDomElement& element, const QString& propertyName, const QString& attribute,
            const QString& defaultText, const char* expected, const F& convert)
{
    // The default stands in for an absent attribute only. One that is present but empty yields
    // empty text, which the converters refuse.
    const QString text = element.attribute(attribute, defaultText);
    try {
        return convert(text);
    } catch (...) {
        RuntimeThrow(invalidValue(attribute, text, propertyName) + expected);
    }
}

// Filled by position in readFlags; as all three are bool, a changed order here would swap them
// without a compile error.
struct Flags
{
    bool glValue;
    bool resolutionScaled;
    bool influenceScaled;
};

Flags readFlags(const QDomElement& element, const QString& name)
{
    const bool glValue = attrToBool(element, name, "glValue", "false");
    const bool resolutionScaled = attrToBool(element, name, "resolutionScaled", "false");
    return {glValue, resolutionScaled, attrToBool(element, name, "influenceScaled", "false")};
}

// float and int: min, max, ini and step, then the flags
template <class Creator, class T>
void parseNumber(ShaderPropertyType type,
                 T (*read)(const QDomElement&, const QString&, const QString&, const QString&),
                 T (*adjustStep)(T), const QString& name, const QString& nameUI,
                 const QDomElement& element, std::shared_ptr<ShaderPropertyCreator>& property,
                 std::shared_ptr<UniformSpecifierCreator>& uniform)
{
    // The defaults are text and pass through the same reader as stored values, so they must be
    // valid for both double and int.
    const T min = read(element, name, "min", "0");
    const T max = read(element, name, "max", "100");
    const T ini = read(element, name, "ini", "0");
    const T step = adjustStep(read(element, name, "step", "1"));
    const Flags flags = readFlags(element, name);
    // Everything that can throw on bad text has been read by now, so a bad attribute leaves both
    // output pointers untouched.
    property = std::make_shared<Creator>(flags.glValue, name, nameUI, ini, min, max, step);
    // The uniform gets the same glValue flag as the property, so the two agree on it.
    uniform = std::make_shared<UniformSpecifierCreator>(type, flags.glValue, flags.resolutionScaled,
                                                        flags.influenceScaled);
}

// an editor's step below a tenth is no step at all
double leastFloatStep(const double step)
{
    // A step of 0.01, 0 or -1 becomes 0.1, while 0.5 stays as it is.
    return qMax(0.1, step);
}

// Lets int share parseNumber, which calls a step adjuster for either type.
int sameIntStep(const int step)
{
    return step;
}

void parseVec2(const QString& name, const QString& nameUI, const QDomElement& element,
               std::shared_ptr<ShaderPropertyCreator>& property,
               std::shared_ptr<UniformSpecifierCreator>& uniform)
{
    const QString xName = element.attribute("xnameUI", "x");
    const QString yName = element.attribute("ynameUI", "y");
    // The last argument lets one number serve both axes: "5" gives (5, 5). The defaults here rely
    // on it, since "0", "100" and "1" would be refused without it.
    const QPointF min = attrToQPointF(element, name, "min", "0", true);
    const QPointF max = attrToQPointF(element, name, "max", "100", true);
    const QPointF ini = attrToQPointF(element, name, "ini", "0", true);
    const QPointF step = attrToQPointF(element, name, "step", "1", true);
    const Flags flags = readFlags(element, name);
    property = std::make_shared<QPointFAnimatorCreator>(flags.glValue, name, nameUI, ini, min, max,
                                                        step, xName, yName);
    uniform = std::make_shared<UniformSpecifierCreator>(
        vec2Property, flags.glValue, flags.resolutionScaled, flags.influenceScaled);
}

// A colour has no min, max or step, so its initial value and glValue are all that is read.
void parseColor(const QString& name, const QString& nameUI, const QDomElement& element,
                std::shared_ptr<ShaderPropertyCreator>& property,
                std::shared_ptr<UniformSpecifierCreator>& uniform)
{
    const QColor ini = attrToQColor(element, name, "ini", "[0, 0, 0]");
    const bool glValue = attrToBool(element, name, "glValue", "false");
    property = std::make_shared<ColorAnimatorCreator>(glValue, name, nameUI, ini);
    // Neither kind of scaling applies to a colour; those attributes are not read for it, so
    // setting them has no effect.
    uniform = std::make_shared<UniformSpecifierCreator>(colorProperty, glValue, false, false);
}

QString elementText(const QDomElement& element)
{
    // text() joins the text of nested elements and CDATA sections too, so a script may sit in
    // CDATA and use < and & unescaped.
    return element.text();
}

} // namespace

double stringToDouble(const QString& text)
{
    if (text.isEmpty())
        RuntimeThrow("Can not convert an empty string to double");
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        RuntimeThrow("Can not convert \"" + text + "\" to double");
    return value;
}

int stringToInt(const QString& text)
{
    if (text.isEmpty())
        RuntimeThrow("Can not convert an empty string to int");
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10 and "0x10" is refused. "1.5" and numbers beyond the
    // range of int clear ok as well.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        RuntimeThrow("Can not convert \"" + text + "\" to int");
    return value;
}

// The comparison is case sensitive: " true " passes once simplified, but "True" and "1" throw.
// Text of blanks alone gets past the empty check and ends in the last throw.
bool stringToBool(const QString& text)
{
    if (text.isEmpty())
        RuntimeThrow("Can not convert an empty string to bool");
    const QString simple = text.simplified();
    if (simple == "true")
        return true;
    if (simple == "false")
        return false;
    RuntimeThrow("Can not convert \"" + text + "\" to bool");
}

// For a property radius with max="abc", the message reads: Invalid 'max' value "abc" for 'radius'.
// A second line then says Expected number.
double attrToDouble(const QDomElement& element, const QString& propertyName,
                    const QString& attribute, const QString& defaultText)
{
    return attrTo(element, propertyName, attribute, defaultText, "Expected number",
                  [](const QString& t) { return stringToDouble(t); });
}

int attrToInt(const QDomElement& element, const QString& propertyName, const QString& attribute,
              const QString& defaultText)
{
    return attrTo(element, propertyName, attribute, defaultText, "Expected integer",
                  [](const QString& t) { return stringToInt(t); });
}

bool attrToBool(const QDomElement& element, const QString& propertyName, const QString& attribute,
                const QString& defaultText)
{
    return attrTo(element, propertyName, attribute, defaultText, "Expected \"true\" or \"false\"",
                  [](const QString& t) { return stringToBool(t); });
}

// Tries the bracketed pair first, then a plain number if allowed: "[3, 4]" gives (3, 4) and "3"
// gives (3, 3). The whole text must match, so a pair with a missing bracket is an error and not
// half read.
QPointF attrToQPointF(const QDomElement& element, const QString& propertyName,
                      const QString& attribute, const QString& defaultText,
                      const bool singleAllowed)
{
    const QString text = element.attribute(attribute, defaultText);
    QRegExp exp = pattern(2);
    if (exp.exactMatch(text))
        return QPointF(captured(exp, 1), captured(exp, 2));
    if (singleAllowed) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value))
            return QPointF(value, value);
        RuntimeThrow(invalidValue(attribute, text, propertyName) + "Expected \"[x, y]\" or \"x\".");
    }
    RuntimeThrow(invalidValue(attribute, text, propertyName) + "Expected \"[x, y]\".");
}

// Components run from 0 to 1 and are clamped to that range, so "[255, 128, 0]" becomes (1, 1, 0)
// and is not scaled down. Four numbers are tried before three, and text that fits neither form
// throws.
QColor attrToQColor(const QDomElement& element, const QString& propertyName,
                    const QString& attribute, const QString& defaultText)
{
    const QString text = element.attribute(attribute, defaultText);
    QRegExp rgba = pattern(4);
    if (rgba.exactMatch(text))
        return QColor::fromRgbF(
            qBound(0., captured(rgba, 1), 1.), qBound(0., captured(rgba, 2), 1.),
            qBound(0., captured(rgba, 3), 1.), qBound(0., captured(rgba, 4), 1.));
    // Without a fourth number fromRgbF uses its default alpha of 1, so the colour is opaque.
    QRegExp rgb = pattern(3);
    if (rgb.exactMatch(text))
        return QColor::fromRgbF(qBound(0., captured(rgb, 1), 1.), qBound(0., captured(rgb, 2), 1.),
                                qBound(0., captured(rgb, 3), 1.));
    RuntimeThrow(invalidValue(attribute, text, propertyName) + "Expected \"[r, g, b, a]\".");
}

// Takes a script from the "value" attribute or from the element's text. Exactly one must be
// filled: with both, there would be no telling which is meant. The name serves the messages alone.
QString getScript(const QString& name, const QDomElement& element)
{
    const QString attribute = element.attribute("value");
    const QString text = elementText(element);
    if (!attribute.isEmpty() && !text.isEmpty())
        RuntimeThrow("Two '" + name + "' values defined.");
    if (attribute.isEmpty() && text.isEmpty())
        RuntimeThrow("Value '" + name + "' value not defined.");
    return attribute.isEmpty() ? text : attribute;
}

// Returns false and leaves found untouched when the tag is absent, so callers may use found only
// after true.
bool extractOptionalFirstOnlyElement(const QDomElement& parent, const QString& tagName,
                                     QDomElement& found)
{
    // This searches all descendants and not just direct children, so a tag of the same name deeper
    // down counts towards the limit of one.
    const QDomNodeList list = parent.elementsByTagName(tagName);
    if (list.isEmpty())
        return false;
    if (list.count() > 1)
        RuntimeThrow("Multiple '" + tagName + "' definitions");
    found = list.at(0).toElement();
    return true;
}

void getProperties(const QDomElement& propertiesElement,
                   QList<std::shared_ptr<ShaderPropertyCreator>>& properties,
                   QList<std::shared_ptr<UniformSpecifierCreator>>& uniforms)
{
    const QDomNodeList list = propertiesElement.elementsByTagName("Property");
    for (int i = 0; i < list.count(); i++) {
        try {
            std::shared_ptr<ShaderPropertyCreator> property;
            std::shared_ptr<UniformSpecifierCreator> uniform;
            // Both lists grow only after the whole property was read, which keeps a property and
            // its uniform at the same index.
            readPropertyCreators(list.at(i).toElement(), property, uniform);
            properties << property;
            uniforms << uniform;
        } catch (...) {
            // The position counts from 0 and helps find a property whose name is missing or
            // invalid.
            RuntimeThrow("Property " + std::to_string(i) + " is invalid.");
        }
    }
}

void readPropertyCreators(const QDomElement& element,
                          std::shared_ptr<ShaderPropertyCreator>& property,
                          std::shared_ptr<UniformSpecifierCreator>& uniform)
{
    // Letters, digits and underscores with no digit first: "_x2" passes, "2x" and "my-size" do
    // not. The name also goes into the script blueprint.
    static const QRegExp sName("[A-Za-z_][A-Za-z0-9_]*");
    const QString name = element.attribute("name");
    if (name.isEmpty())
        RuntimeThrow("Property name not defined.");
    if (!sName.exactMatch(name))
        RuntimeThrow("Invalid Property name '" + name + "'.");
    const QString type = element.attribute("type");
    if (type.isEmpty())
        RuntimeThrow("Property type not defined for " + name + ".");
    // The label shown to the user falls back to the property's own name.
    const QString nameUI = element.attribute("nameUI", name);
    try {
        parsePropertyCreators(type, name, nameUI, element, property, uniform);
    } catch (...) {
        RuntimeThrow("Error while parsing Property '" + name + "' of type " + type + ".");
    }
}

// Picks the reader by the exact type name. These four types are the ones creatorPropertyType can
// tell apart, so a new one needs a branch here, a cast there and a wider code range in
// ShaderEffectCreator::compatible; otherwise effects using it can be neither stored nor matched.
void parsePropertyCreators(const QString& type, const QString& name, const QString& nameUI,
                           const QDomElement& element,
                           std::shared_ptr<ShaderPropertyCreator>& property,
                           std::shared_ptr<UniformSpecifierCreator>& uniform)
{
    if (type == "float")
        return parseNumber<QrealAnimatorCreator, double>(floatProperty, &attrToDouble,
                                                         &leastFloatStep, name, nameUI, element,
                                                         property, uniform);
    if (type == "int")
        return parseNumber<IntAnimatorCreator, int>(intProperty, &attrToInt, &sameIntStep, name,
                                                    nameUI, element, property, uniform);
    if (type == "vec2")
        return parseVec2(name, nameUI, element, property, uniform);
    if (type == "color")
        return parseColor(name, nameUI, element, property, uniform);
    RuntimeThrow("Invalid Property type '" + type + "' for " + name + ".");
}

// Each glValue needs a name, a type and one script, which getScript takes from the attribute or
// the text. The values keep document order.
void getGlValues(const QDomElement& glValuesElement,
                 QList<std::shared_ptr<ShaderValueHandler>>& values)
{
    const QDomNodeList list = glValuesElement.elementsByTagName("glValue");
    for (int i = 0; i < list.count(); i++) {
        try {
            const QDomElement element = list.at(i).toElement();
            const QString name = element.attribute("name");
            if (name.isEmpty())
                RuntimeThrow("glValue name not defined.");
            const QString type = element.attribute("type");
            if (type.isEmpty())
                RuntimeThrow("glValue '" + name + "' type not defined.");
            values << std::make_shared<ShaderValueHandler>(name, glValueType(type),
                                                           getScript(name, element));
        } catch (...) {
            // The position, counted from 0, is what identifies a value that has no name.
            RuntimeThrow("Value " + std::to_string(i) + " is invalid.");
        }
    }
}

// Gathers the script parts from the parsed document. Margin and Script are both optional, and what
// is absent stays an empty string. A Margin element that is present must hold a value, because
// getScript throws on an empty one, while Definitions and Calculate may be empty.
std::shared_ptr<ShaderEffectJS::Blueprint>
getJSBlueprint(const QDomElement& root,
               const QList<std::shared_ptr<ShaderPropertyCreator>>& properties,
               const QList<std::shared_ptr<ShaderValueHandler>>& values)
{
    QString margin;
    QDomElement marginElement;
    if (extractOptionalFirstOnlyElement(root, "Margin", marginElement))
        margin = getScript("Margin", marginElement);
    QString definitions;
    QString calculate;
    QDomElement script;
    if (extractOptionalFirstOnlyElement(root, "Script", script)) {
        // Shared by both lookups, which works because each text is copied out before the next
        // search.
        QDomElement element;
        if (extractOptionalFirstOnlyElement(script, "Definitions", element))
            definitions = elementText(element);
        if (extractOptionalFirstOnlyElement(script, "Calculate", element))
            calculate = elementText(element);
    }
    // Names and values are listed in the order of the lists passed in, so their positions match
    // those of the properties and handlers.
    QStringList names;
    for (const auto& property : properties)
        names << property->fName;
    QList<ShaderEffectJS::GlValueBlueprint> glValues;
    for (const auto& value : values)
        glValues << ShaderEffectJS::GlValueBlueprint{value->fName, value->fScript};
    return ShaderEffectJS::Blueprint::sCreate(definitions, calculate, names, glValues, margin);
}

QString gShaderPathFor(const QString& grePath)
{
    const QFileInfo info(grePath);
    // completeBaseName cuts off the last suffix alone: "fx/blur.v2.gre" pairs with
    // "fx/blur.v2.frag", where baseName would have given "fx/blur.frag".
    return info.path() + "/" + info.completeBaseName() + ".frag";
}

// Runs from cheap checks to costly ones: both files must exist before anything is parsed, and the
// GL functions are first used when the program is created.
std::shared_ptr<ShaderEffectCreator>
ShaderEffectCreator::sLoadFromFile(QOpenGLFunctions_3_3_Core* const gl, const QString& grePath)
{
    if (!QFileInfo(grePath).isFile())
        RuntimeThrow("ShaderEffect source file does not exist.");
    const QString shaderPath = gShaderPathFor(grePath);
    if (!QFileInfo(shaderPath).isFile())
        RuntimeThrow("ShaderEffect shader file (" + shaderPath + ") does not exist.");
    QFile file(grePath);
    if (!file.open(QIODevice::ReadOnly))
        RuntimeThrow("ShaderEffect source file could not be opened.");
    QDomDocument document;
    QString error;
    // The false turns namespace processing off, so tag names are compared just as they are written
    // in the file.
    if (!document.setContent(&file, false, &error))
        RuntimeThrow("Error while parsing ShaderEffect source:\n" + error);
    file.close();
    const QDomElement root = document.firstChildElement();
    if (root.tagName() != "ShaderEffect")
        RuntimeThrow("Unrecognized root " + root.tagName() + " in ShaderEffect source.");
    // Neither attribute is required; a missing one gives an empty string.
    const QString name = root.attribute("name");
    const QString menuPath = root.attribute("menuPath");

    QList<std::shared_ptr<ShaderPropertyCreator>> properties;
    QList<std::shared_ptr<UniformSpecifierCreator>> uniforms;
    // Reused for both sections below; it is read only where the lookup has just returned true.
    QDomElement element;
    if (extractOptionalFirstOnlyElement(root, "Properties", element))
        getProperties(element, properties, uniforms);
    QList<std::shared_ptr<ShaderValueHandler>> values;
    if (extractOptionalFirstOnlyElement(root, "glValues", element))
        getGlValues(element, values);
    // Properties and values have to be complete by now, as the blueprint copies their names and
    // scripts.
    const auto blueprint = getJSBlueprint(root, properties, values);
    // sCreate takes no path, so it is set here, before the blueprint is handed to the check and
    // the program.
    blueprint->grePath = grePath;
    // The scripts run once here: a definition whose class text does not build, or whose
    // Definitions never end, is refused now instead of failing every frame.
    ShaderEffectJS::sCheck(*blueprint);

    // Declared outside the try block so that it can be moved into the creator afterwards.
    std::unique_ptr<ShaderEffectProgram> program;
    try {
        program = ShaderEffectProgram::sCreateProgram(gl, shaderPath, properties, blueprint,
                                                      uniforms, values);
    } catch (...) {
        RuntimeThrow("Could not create a program for ShaderEffect '" + name + "'");
    }
    // The creator gets the same property list the program was built with, so the effects it makes
    // match that program. Ownership of the program moves along, leaving the local pointer null.
    const auto creator = StdSelfRef::sCreate<ShaderEffectCreator>(name, grePath, properties,
                                                                  menuPath, std::move(program));
    // Registration comes last: a throw in any earlier step leaves the shared list unchanged.
    sEffectCreators << creator;
    return creator;
}
