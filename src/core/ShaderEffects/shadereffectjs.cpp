#include "shadereffectjs.h"

#include "exceptions.h"

#include <QRegularExpression>

QStringList extractExternFromScript(QString& script)
{
    static const QRegularExpression sName("\\bextern\\s+([a-zA-Z_][a-zA-Z_0-9]*)");
    static const QRegularExpression sKeyword("\\bextern\\s+");
    QStringList result;
    auto it = sName.globalMatch(script);
    while (it.hasNext())
        result << it.next().captured(1);
    script.remove(sKeyword);
    return result;
}

QString glValueGetterName(const QString& name)
{
    return "_kGet_" + name;
}

void throwIfIsError(const QJSValue& value, const QString& name)
{
    if (!value.isError())
        return;
    RuntimeThrow("Uncaught exception in " + name + " at line " +
                 value.property("lineNumber").toString() + ":\n" + value.toString());
}

std::shared_ptr<ShaderEffectJS::Blueprint>
ShaderEffectJS::Blueprint::sCreate(const QString& definitions, QString calculate,
                                   const QStringList& propertyNames,
                                   const QList<GlValueBlueprint>& glValues, const QString& margin)
{
    const QStringList externs = extractExternFromScript(calculate);
    const bool withMargin = !margin.isEmpty();
    QString src = "function _kClass() {\n" + definitions;
    for (const auto& name : externs)
        src += "var " + name + ";\n";
    for (const auto& name : propertyNames)
        src += "var " + name + ";\n";
    src += "\nvar _kRect;\n";
    src += "\nthis._kSet = function(" +
           (propertyNames.isEmpty() ? QString() : "_" + propertyNames.join(",_")) + ") {\n";
    for (const auto& name : propertyNames)
        src += name + "=_" + name + ";\n";
    src += "};\n";
    for (const auto& value : glValues)
        src += "var " + value.name + ";\n";
    if (withMargin)
        src += "var _kMargin;\n";
    src += "\nthis._kEvaluate = function() {\n" + calculate;
    for (const auto& value : glValues)
        src += value.name + "=" + value.script + ";\n";
    if (withMargin)
        src += "_kMargin=" + margin + ";\n";
    src += "};\n";
    src += "\nthis._kSetSceneRect = function(_x, _y, _w, _h) {\n_kRect = [_x, _y, _w, _h];\n};\n";
    for (const auto& value : glValues)
        src += "\nthis." + glValueGetterName(value.name) + " = function() {\nreturn " + value.name +
               ";\n};\n";
    if (withMargin)
        src += "\nthis._kGet_kMargin = function() {\nreturn _kMargin;\n};\n";
    src += "\n}";

    const auto result = std::make_shared<Blueprint>();
    result->source = src;
    for (const auto& value : glValues)
        result->glValueNames << value.name;
    result->definesMargin = withMargin;
    return result;
}

ShaderEffectJS::ShaderEffectJS(const Blueprint& blueprint)
    : mGrePath(blueprint.grePath), mDefinesMargin(blueprint.definesMargin)
{
    try {
        throwIfIsError(evaluateChecked(blueprint.source, "kClass"), "kClass");
        throwIfIsError(evaluateChecked("var _kObj; _kObj = new _kClass()", "kObj"), "kObj");
        mSetSceneRectFn = evaluateChecked("_kObj._kSetSceneRect", "m_kSetSceneRect");
        throwIfIsError(mSetSceneRectFn, "m_kSetSceneRect");
        mSetFn = evaluateChecked("_kObj._kSet", "m_kSet");
        throwIfIsError(mSetFn, "m_kSet");
        mEvaluateFn = evaluateChecked("_kObj._kEvaluate", "m_kEvaluate");
        throwIfIsError(mEvaluateFn, "m_kEvaluate");
        mGlValueGetters.reserve(size_t(blueprint.glValueNames.count()));
        for (const auto& name : blueprint.glValueNames)
            mGlValueGetters.push_back(
                evaluateChecked("_kObj." + glValueGetterName(name), glValueGetterName(name)));
        if (mDefinesMargin)
            mMarginGetter = evaluateChecked("_kObj._kGet_kMargin", "_kGet_kMargin");
    } catch (...) {
        failInScript();
    }
}

QJSValue ShaderEffectJS::evaluateChecked(const QString& text, const QString& name)
{
    return guarded(name, [&] { return mEngine.evaluate(text, QString(), 1); });
}

QJSValue ShaderEffectJS::callChecked(QJSValue& function, const QJSValueList& args,
                                     const QString& name)
{
    try {
        const QJSValue result = guarded(name, [&] { return function.call(args); });
        throwIfIsError(result, name);
        return result;
    } catch (...) {
        failInScript();
    }
}

void ShaderEffectJS::failTimedOut(const QString& what) const
{
    RuntimeThrow("Uncaught exception in " + what + ":\nScript timed out after " +
                 QString::number(ScriptWatchdog::sTimeLimit()) + " ms");
}

void ShaderEffectJS::failInScript() const
{
    RuntimeThrow("Script error in the ShaderEffect of '" + mGrePath + "'");
}

void ShaderEffectJS::setValues(const QList<QJSValue>& values)
{
    callChecked(mSetFn, values, "_kSet");
}

void ShaderEffectJS::setSceneRect(const kIRect& rect)
{
    callChecked(
        mSetSceneRectFn,
        {QJSValue(rect.left), QJSValue(rect.top), QJSValue(rect.width()), QJSValue(rect.height())},
        "_kSetSceneRect");
}

void ShaderEffectJS::evaluate()
{
    callChecked(mEvaluateFn, {}, "_kEvaluate");
}

QJSValue ShaderEffectJS::getMarginValue()
{
    if (!mDefinesMargin)
        return QJSValue(0);
    try {
        return guarded("_kGet_kMargin", [&] { return mMarginGetter.call(); });
    } catch (...) {
        failInScript();
    }
}

QJSValue ShaderEffectJS::getGlValue(const int index)
{
    try {
        return guarded(glValueGetterName(QString::number(index)),
                       [&] { return mGlValueGetters[size_t(index)].call(); });
    } catch (...) {
        failInScript();
    }
}

QJSValue ShaderEffectJS::toValue(const QPointF& value)
{
    QJSValue array = mEngine.newArray(2);
    array.setProperty(0, value.x());
    array.setProperty(1, value.y());
    return array;
}

QJSValue ShaderEffectJS::toValue(const QColor& value)
{
    QJSValue array = mEngine.newArray(4);
    array.setProperty(0, value.redF());
    array.setProperty(1, value.greenF());
    array.setProperty(2, value.blueF());
    array.setProperty(3, value.alphaF());
    return array;
}
