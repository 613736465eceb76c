#ifndef SHADERVALUEHANDLER_H
#define SHADERVALUEHANDLER_H

#include "smartPointers/stdselfref.h"
#include "uniformsetter.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QString>

class QJSValue;
class ShaderEffectJS;

// The GLSL type of a computed uniform.
enum class GLValueType
{
    Float = 0,
    Vec2 = 1,
    Vec3 = 2,
    Vec4 = 3,
    Int = 4,
    iVec2 = 5,
    iVec3 = 6,
    iVec4 = 7
};

// One computed uniform of a definition: its name, script and GLSL type.
class ShaderValueHandler : public StdSelfRef
{
public:
    ShaderValueHandler(const QString& name, GLValueType type, const QString& script)
        : fName(name), fScript(script), fType(type)
    {
    }

    // A setter that reads the getter's result when the pass runs, checks it against the
    // type and sets the uniform at location. The getter lives in engine, which runs it
    // under the watchdog; both must outlive the setter.
    UniformSetter create(GLint location, QJSValue* getter, ShaderEffectJS& engine) const;

    const QString fName;
    const QString fScript;
    const GLValueType fType;
};

#endif // SHADERVALUEHANDLER_H
