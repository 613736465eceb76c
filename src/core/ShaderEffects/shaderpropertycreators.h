/*
 * Declares creators that make the animator of a shader effect property, and
 * UniformSpecifierCreator, which reads such an animator at a frame. A ShaderPropertyCreator
 * subclass keeps one property's settings in const members and can build many animators from them.
 * UniformSpecifierCreator holds only the type and flags and is given the property on each call, so
 * the two must be set up for the same type. The free functions do the reading for each type or
 * write a value as a script assignment.
 */
#ifndef SHADERPROPERTYCREATORS_H
#define SHADERPROPERTYCREATORS_H

#include "smartPointers/selfref.h"
#include "smartPointers/stdselfref.h"
#include "uniformsetter.h"

#include <QColor>
#include <QJSValue>
#include <QPointF>

class Property;
class ShaderEffectJS;

// The kind of a shader effect property, as project files store it (32 bits).
enum ShaderPropertyType : qint32
{
    // These numbers are stored, so an existing one must keep its meaning. A new kind also needs a
    // case in UniformSpecifierCreator::create, which throws for a type it does not know.
    floatProperty = 0,
    intProperty = 1,
    vec2Property = 2,
    colorProperty = 3
};

// Makes the animated property of one definition property for every new effect.
class ShaderPropertyCreator : public StdSelfRef
{
public:
    ShaderPropertyCreator(bool glValue, const QString& name, const QString& nameUI)
        : fGlValue(glValue), fName(name), fNameUI(nameUI)
    {
    }
    virtual qsptr<Property> create() const = 0;

    // The create overrides read neither this nor fName; of the three members here, only fNameUI
    // reaches the animator.
    const bool fGlValue;
    const QString fName;
    const QString fNameUI;
};

class QrealAnimatorCreator : public ShaderPropertyCreator
{
public:
    QrealAnimatorCreator(bool glValue, const QString& name, const QString& nameUI, double ini,
                         double min, double max, double step)
        : ShaderPropertyCreator(glValue, name, nameUI), fIni(ini), fMin(min), fMax(max), fStep(step)
    {
    }
    qsptr<Property> create() const override;
    const double fIni, fMin, fMax, fStep;
};

// The bounds apply to the unscaled value: resolution and influence are multiplied in when the
// animator is read, and the product is rounded there.
class IntAnimatorCreator : public ShaderPropertyCreator
{
public:
    IntAnimatorCreator(bool glValue, const QString& name, const QString& nameUI, int ini, int min,
                       int max, int step)
        : ShaderPropertyCreator(glValue, name, nameUI), fIni(ini), fMin(min), fMax(max), fStep(step)
    {
    }
    qsptr<Property> create() const override;
    const int fIni, fMin, fMax, fStep;
};

// Bounds and step are points, so each axis has its own: a step of (1, 0.5) gives x 1 and y 0.5.
class QPointFAnimatorCreator : public ShaderPropertyCreator
{
public:
    QPointFAnimatorCreator(bool glValue, const QString& name, const QString& nameUI,
                           const QPointF& ini, const QPointF& min, const QPointF& max,
                           const QPointF& step, const QString& xName, const QString& yName)
        : ShaderPropertyCreator(glValue, name, nameUI), fIni(ini), fMin(min), fMax(max),
          fStep(step), fXName(xName), fYName(yName)
    {
    }
    qsptr<Property> create() const override;
    const QPointF fIni, fMin, fMax, fStep;
    const QString fXName, fYName;
};

class ColorAnimatorCreator : public ShaderPropertyCreator
{
public:
    ColorAnimatorCreator(bool glValue, const QString& name, const QString& nameUI,
                         const QColor& ini)
        : ShaderPropertyCreator(glValue, name, nameUI), fIni(ini)
    {
    }
    qsptr<Property> create() const override;
    const QColor fIni;
};

// Hands one property's value at a frame to the script and, for a glValue property, freezes
// it into a setter of its uniform.
class UniformSpecifierCreator : public StdSelfRef
{
public:
    UniformSpecifierCreator(ShaderPropertyType type, bool glValue, bool resolutionScaled,
                            bool influenceScaled)
        : fType(type), fGlValue(glValue), fResolutionScaled(resolutionScaled),
          fInfluenceScaled(influenceScaled)
    {
    }

    // Appends one value to values and, for a glValue property, one setter.
    void create(ShaderEffectJS& engine, int location, Property* property, qreal relFrame,
                qreal resolution, qreal influence, QList<QJSValue>& values,
                UniformSetters& setters) const;

    // Selects the class the property is cast to, without a check, so it must agree with the
    // property passed to create.
    const ShaderPropertyType fType;
    // When false, the value still reaches the script but no setter is made, so setters can end up
    // shorter than values.
    const bool fGlValue;
    // Both scalings multiply: a float of 10 with both set, at resolution 0.5 and influence 0.2,
    // becomes 1. Colours ignore both flags.
    const bool fResolutionScaled;
    const bool fInfluenceScaled;
};

void qrealAnimatorCreate(bool glValue, int location, Property* property, qreal relFrame,
                         qreal resolution, qreal influence, QList<QJSValue>& values,
                         UniformSetters& setters);
void intAnimatorCreate(bool glValue, int location, Property* property, qreal relFrame,
                       qreal resolution, qreal influence, QList<QJSValue>& values,
                       UniformSetters& setters);
void qPointFAnimatorCreate(ShaderEffectJS& engine, bool glValue, int location, Property* property,
                           qreal relFrame, qreal resolution, qreal influence,
                           QList<QJSValue>& values, UniformSetters& setters);
void colorAnimatorCreate(ShaderEffectJS& engine, bool glValue, int location, Property* property,
                         qreal relFrame, QList<QJSValue>& values, UniformSetters& setters);

// The name is inserted as it stands, and the result ends at the bracket, without a semicolon or
// line break.
QString vec2ValScript(const QString& name, const QPointF& value);
QString colorValScript(const QString& name, const QColor& colour);

#endif // SHADERPROPERTYCREATORS_H
