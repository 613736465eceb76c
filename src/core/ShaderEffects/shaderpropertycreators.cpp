/*
 * Builds animators for shader effect properties and turns their values at a frame into script
 * values and uniform calls. Each creator builds a new animator from its stored settings.
 * UniformSpecifierCreator::create picks the scale factors and passes the property to the function
 * for its type, which appends the value and, when glValue is set, a setter. The setter carries the
 * computed value instead of the property, so it can run later on another thread without reading
 * the animator.
 */
#include "shaderpropertycreators.h"

#include "Animators/coloranimator.h"
#include "Animators/intanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "shadereffectjs.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>

// Adds a half and takes the floor, so 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. The result must fit an int, as converting a larger value or NaN is undefined.
int gRoundHalfUp(const double value)
{
    return int(std::floor(value + 0.5));
}

qsptr<Property> QrealAnimatorCreator::create() const
{
    return SelfRef::sCreate<QrealAnimator>(fIni, fMin, fMax, fStep, fNameUI);
}

qsptr<Property> IntAnimatorCreator::create() const
{
    return SelfRef::sCreate<IntAnimator>(fIni, fMin, fMax, fStep, fNameUI);
}

qsptr<Property> QPointFAnimatorCreator::create() const
{
    return SelfRef::sCreate<QPointFAnimator>(fIni, fMin, fMax, fStep, fXName, fYName, fNameUI);
}

qsptr<Property> ColorAnimatorCreator::create() const
{
    const auto color = SelfRef::sCreate<ColorAnimator>(fNameUI);
    color->setColor(fIni);
    return color;
}

void UniformSpecifierCreator::create(ShaderEffectJS& engine, const int location,
                                     Property* const property, const qreal relFrame,
                                     const qreal resolution, const qreal influence,
                                     QList<QJSValue>& values, UniformSetters& setters) const
{
    // A factor of 1 leaves the value as it is, so the functions below multiply without knowing
    // which scalings apply.
    const qreal res = fResolutionScaled ? resolution : 1;
    const qreal inf = fInfluenceScaled ? influence : 1;
    switch (fType) {
    case floatProperty:
        return qrealAnimatorCreate(fGlValue, location, property, relFrame, res, inf, values,
                                   setters);
    case intProperty:
        return intAnimatorCreate(fGlValue, location, property, relFrame, res, inf, values, setters);
    case vec2Property:
        return qPointFAnimatorCreate(engine, fGlValue, location, property, relFrame, res, inf,
                                     values, setters);
    case colorProperty:
        return colorAnimatorCreate(engine, fGlValue, location, property, relFrame, values, setters);
    }
    // Reached when fType holds a number outside the enumerators, which its fixed underlying type
    // allows.
    RuntimeThrow("Unsupported type");
}

void qrealAnimatorCreate(const bool glValue, const int location, Property* const property,
                         const qreal relFrame, const qreal resolution, const qreal influence,
                         QList<QJSValue>& values, UniformSetters& setters)
{
    // The cast is unchecked: the property must really be a QrealAnimator. The functions below
    // depend on the same match between type and class.
    const auto animator = static_cast<QrealAnimator*>(property);
    const double v = animator->getEffectiveValue(relFrame) * resolution * influence;
    values << QJSValue(v);
    if (glValue)
        setters <<
            [location, v](QOpenGLFunctions_3_3_Core* gl) { gl->glUniform1f(location, float(v)); };
}

void intAnimatorCreate(const bool glValue, const int location, Property* const property,
                       const qreal relFrame, const qreal resolution, const qreal influence,
                       QList<QJSValue>& values, UniformSetters& setters)
{
    const auto animator = static_cast<IntAnimator*>(property);
    // Rounding comes after both factors: 3 at resolution 0.5 and influence 1 is 1.5 and becomes 2.
    // Script and uniform share this one integer.
    const int n = gRoundHalfUp(animator->getEffectiveIntValue(relFrame) * resolution * influence);
    values << QJSValue(n);
    if (glValue)
        setters << [location, n](QOpenGLFunctions_3_3_Core* gl) { gl->glUniform1i(location, n); };
}

void qPointFAnimatorCreate(ShaderEffectJS& engine, const bool glValue, const int location,
                           Property* const property, const qreal relFrame, const qreal resolution,
                           const qreal influence, QList<QJSValue>& values, UniformSetters& setters)
{
    const auto animator = static_cast<QPointFAnimator*>(property);
    const QPointF value = animator->getEffectiveValue(relFrame);
    const QPointF v(value.x() * resolution * influence, value.y() * resolution * influence);
    values << engine.toValue(v);
    if (glValue)
        setters << [location, v](QOpenGLFunctions_3_3_Core* gl) {
            gl->glUniform2f(location, float(v.x()), float(v.y()));
        };
}

void colorAnimatorCreate(ShaderEffectJS& engine, const bool glValue, const int location,
                         Property* const property, const qreal relFrame, QList<QJSValue>& values,
                         UniformSetters& setters)
{
    const auto animator = static_cast<ColorAnimator*>(property);
    const QColor color = animator->getColor(relFrame);
    values << engine.toValue(color);
    if (glValue)
        setters << [location, color](QOpenGLFunctions_3_3_Core* gl) {
            // Components go out as fractions from 0 to 1, with alpha last and not multiplied into
            // the others.
            gl->glUniform4f(location, float(color.redF()), float(color.greenF()),
                            float(color.blueF()), float(color.alphaF()));
        };
}

QString vec2ValScript(const QString& name, const QPointF& value)
{
    // Six significant digits with a decimal point whatever the locale, so a comma only separates
    // elements: p at (0.5, 2) gives "p = [0.5,2]".
    return name + " = [" + QString::number(value.x(), 'g', 6) + "," +
           QString::number(value.y(), 'g', 6) + "]";
}

QString colorValScript(const QString& name, const QColor& colour)
{
    // Opaque red named c gives "c = [1,0,0,1]", in the same order as the uniform.
    return name + " = [" + QString::number(colour.redF(), 'g', 6) + "," +
           QString::number(colour.greenF(), 'g', 6) + "," +
           QString::number(colour.blueF(), 'g', 6) + "," +
           QString::number(colour.alphaF(), 'g', 6) + "]";
}
