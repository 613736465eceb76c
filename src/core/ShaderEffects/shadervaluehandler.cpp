/*
 * Makes the setter of a computed uniform, whose value a script getter supplies when the pass runs.
 * The type is checked at once, while the returned closure does the rest on each run: it calls the
 * getter under the engine's guard, turns the result into one to four numbers and issues the
 * matching glUniform call. A result of the wrong form comes back as an empty vector, which the
 * closure turns into an exception before the uniform is set.
 */
#include "shadervaluehandler.h"

#include "exceptions.h"
#include "shadereffectjs.h"

#include <QJSValue>

#include <array>
#include <cmath>

namespace {

const char* typeName(const GLValueType type)
{
    // Follows the numbering of GLValueType, so both must change together. The index stays in range
    // because create refuses types outside 0 to 7.
    static const char* const sNames[] = {"float", "vec2",  "vec3",  "vec4",
                                         "int",   "ivec2", "ivec3", "ivec4"};
    return sNames[int(type)];
}

int componentCount(const GLValueType type)
{
    switch (type) {
    case GLValueType::Float:
    case GLValueType::Int:
        return 1;
    case GLValueType::Vec2:
    case GLValueType::iVec2:
        return 2;
    case GLValueType::Vec3:
    case GLValueType::iVec3:
        return 3;
    default:
        return 4;
    }
}

bool integral(const GLValueType type)
{
    // Relies on the integer types coming after all the float ones in the enum.
    return int(type) >= int(GLValueType::Int);
}

// The result's components as numbers; empty when its form does not fit the type.
std::vector<double> components(const QJSValue& result, const GLValueType type)
{
    const int count = componentCount(type);
    if (count == 1) {
        // A single value must already be a number, so the string "1" is refused, while array
        // elements are converted: ["1", 2] passes as a vec2.
        if (!result.isNumber())
            return {};
        return {result.toNumber()};
    }
    if (!result.isArray() || result.property("length").toInt() != count)
        return {};
    std::vector<double> values;
    for (int i = 0; i < count; i++)
        values.push_back(result.property(quint32(i)).toNumber());
    return values;
}

} // namespace

UniformSetter ShaderValueHandler::create(const GLint location, QJSValue* const getter,
                                         ShaderEffectJS& engine) const
{
    if (int(fType) < 0 || int(fType) > 7)
        RuntimeThrow("Unsupported type for " + fName);
    // The closure captures these copies and not the handler, so it may outlive the handler.
    const GLValueType type = fType;
    const QString name = fName;
    ShaderEffectJS* const js = &engine;
    return [location, getter, js, type, name](QOpenGLFunctions_3_3_Core* gl) {
        // the getter and the conversions may run script code (valueOf): both are watched
        const std::vector<double> v =
            js->guarded(glValueGetterName(name), [&] { return components(getter->call(), type); });
        const std::string invalid = std::string("Invalid value. Expected ") + typeName(type) + ".";
        if (v.empty())
            RuntimeThrow(invalid);
        if (integral(type)) {
            std::array<int, 4> n{};
            for (size_t i = 0; i < v.size(); i++) {
                // an int has no value for these: the uniform would get whatever the
                // conversion happened to give
                if (!std::isfinite(v[i]) || std::abs(v[i]) > 2147483647.0)
                    RuntimeThrow(invalid);
                // The check above keeps this conversion in range: 2147483647 plus a half still
                // floors to 2147483647.
                n[i] = gRoundHalfUp(v[i]);
            }
            // The size equals componentCount of the type, so default means four components.
            switch (v.size()) {
            case 1:
                return gl->glUniform1i(location, n[0]);
            case 2:
                return gl->glUniform2i(location, n[0], n[1]);
            case 3:
                return gl->glUniform3i(location, n[0], n[1], n[2]);
            default:
                return gl->glUniform4i(location, n[0], n[1], n[2], n[3]);
            }
        }
        switch (v.size()) {
        case 1:
            return gl->glUniform1f(location, float(v[0]));
        case 2:
            return gl->glUniform2f(location, float(v[0]), float(v[1]));
        case 3:
            return gl->glUniform3f(location, float(v[0]), float(v[1]), float(v[2]));
        default:
            return gl->glUniform4f(location, float(v[0]), float(v[1]), float(v[2]), float(v[3]));
        }
    };
}
