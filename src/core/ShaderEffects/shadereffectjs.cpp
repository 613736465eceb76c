/*
 * Writes a definition's script pieces into the text of one JavaScript class, then runs an instance
 * of that class in a script engine. sCreate builds the text once, and each ShaderEffectJS
 * evaluates it and keeps the instance's functions as values to call. The text fixes the order of
 * use: _kSet and _kSetSceneRect store the inputs, _kEvaluate computes from them, and the getters
 * return what the last evaluation stored. Scripts run inside sGuarded for the time limit, and
 * calls on a finished instance first bring its engine to the calling thread through hold().
 */
#include "shadereffectjs.h"

#include "Expressions/expression.h"
#include "exceptions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

QStringList extractExternFromScript(QString& script)
{
    // One name is captured per keyword: "extern n; n = n + 1;" yields "n" and leaves "n; n = n +
    // 1;". The \b keeps a longer word that ends in "extern" from matching.
    static const QRegularExpression sName("\\bextern\\s+([a-zA-Z_][a-zA-Z_0-9]*)");
    static const QRegularExpression sKeyword("\\bextern\\s+");
    QStringList result;
    auto it = sName.globalMatch(script);
    while (it.hasNext())
        result << it.next().captured(1);
    // The names must be collected first, because they are recognised by the keyword that is
    // removed here.
    script.remove(sKeyword);
    return result;
}

QString glValueGetterName(const QString& name)
{
    return "_kGet_" + name;
}

void throwIfIsError(const QJSValue& value, const QString& name)
{
    if (value.isError())
        RuntimeThrow(scriptErrorText(value, name));
}

std::shared_ptr<ShaderEffectJS::Blueprint>
ShaderEffectJS::Blueprint::sCreate(const QString& definitions, QString calculate,
                                   const QStringList& propertyNames,
                                   const QList<GlValueBlueprint>& glValues, const QString& margin)
{
    // The extraction edits calculate, which is why that parameter is taken by value.
    const QStringList externs = extractExternFromScript(calculate);
    const bool withMargin = !margin.isEmpty();
    QString src = "function _kClass() {\n" + definitions;
    // Declared in the class function and not in _kEvaluate, so these variables live as long as the
    // instance. A "var" inside calculate starts afresh at each call.
    for (const auto& name : externs)
        src += "var " + name + ";\n";
    for (const auto& name : propertyNames)
        src += "var " + name + ";\n";
    src += "\nvar _kRect;\n";
    // For the properties a and b this gives function(_a,_b) with the body a=_a; b=_b;. Arguments
    // are matched by position, so setValues needs its list in the order of propertyNames.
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
    // These assignments share a function body with calculate, so a value's script can read
    // calculate's local variables and the values assigned before it.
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

    // grePath stays empty here. An engine copies it when constructed, so it has to be set before
    // then to appear in that engine's failures.
    const auto result = std::make_shared<Blueprint>();
    result->source = src;
    for (const auto& value : glValues)
        result->glValueNames << value.name;
    result->definesMargin = withMargin;
    return result;
}

ShaderEffectJS::ShaderEffectJS(const Blueprint& blueprint)
    : mGrePath(blueprint.grePath), mDefinesMargin(blueprint.definesMargin),
      mGlobal(mEngine.globalObject())
{
    try {
        // The instance has to exist first, since every lookup below goes through _kObj.
        sInstantiate(mEngine, blueprint.source);
        mSetSceneRectFn = evaluateChecked("_kObj._kSetSceneRect", "m_kSetSceneRect");
        throwIfIsError(mSetSceneRectFn, "m_kSetSceneRect");
        mSetFn = evaluateChecked("_kObj._kSet", "m_kSet");
        throwIfIsError(mSetFn, "m_kSet");
        mEvaluateFn = evaluateChecked("_kObj._kEvaluate", "m_kEvaluate");
        throwIfIsError(mEvaluateFn, "m_kEvaluate");
        mGlValueGetters.reserve(size_t(blueprint.glValueNames.count()));
        // The getters keep the order of glValueNames, so an index into one list fits the other.
        for (const auto& name : blueprint.glValueNames)
            mGlValueGetters.push_back(
                evaluateChecked("_kObj." + glValueGetterName(name), glValueGetterName(name)));
        if (mDefinesMargin)
            mMarginGetter = evaluateChecked("_kObj._kGet_kMargin", "_kGet_kMargin");
    } catch (...) {
        sFailInScript(mGrePath);
    }
}

// Qt lets a thread pull in only an object that belongs to no thread, so just a parked engine is
// moved here.
ShaderEffectJS::~ShaderEffectJS()
{
    // the values below go first: freed at once only on the engine's own thread
    if (!mEngine.thread())
        mEngine.moveToThread(QThread::currentThread());
}

// Three cases: the engine is already here and nothing happens, another thread has it and this
// throws, or it is parked and this thread takes it.
void ShaderEffectJS::hold()
{
    QThread* const here = QThread::currentThread();
    QThread* const holder = mEngine.thread();
    if (holder == here)
        return;
    if (holder)
        RuntimeThrow("The script engine of '" + mGrePath + "' is in use on another thread");
    mEngine.moveToThread(here);
}

void ShaderEffectJS::park()
{
    // On a thread that does not hold the engine this does nothing, so parking twice is harmless.
    if (mEngine.thread() == QThread::currentThread())
        mEngine.moveToThread(nullptr);
}

void ShaderEffectJS::sInstantiate(QJSEngine& engine, const QString& source)
{
    // The first step only declares the class, so it catches syntax errors. The definitions run in
    // the second step, at "new", where their runtime errors appear.
    throwIfIsError(sEvaluateChecked(engine, source, "kClass"), "kClass");
    throwIfIsError(sEvaluateChecked(engine, "var _kObj; _kObj = new _kClass()", "kObj"), "kObj");
}

namespace {

// The engine of every definition's check, keeping a value for the reason ShaderEffectJS does.
class CheckEngine : public QJSEngine
{
public:
    explicit CheckEngine(QObject* parent) : QJSEngine(parent), mGlobal(globalObject()) {}

private:
    const QJSValue mGlobal;
};

} // namespace

void ShaderEffectJS::sCheck(const Blueprint& blueprint)
{
    // The application object owns the engine, and QPointer turns null when it is destroyed. Each
    // check redefines _kClass and _kObj, replacing those of the check before.
    static QPointer<QJSEngine> sEngine;
    if (!sEngine)
        sEngine = new CheckEngine(QCoreApplication::instance());
    try {
        sInstantiate(*sEngine, blueprint.source);
    } catch (...) {
        sFailInScript(blueprint.grePath);
    }
}

QJSValue ShaderEffectJS::sEvaluateChecked(QJSEngine& engine, const QString& text,
                                          const QString& name)
{
    return sGuarded(engine, name, [&] { return engine.evaluate(text, QString(), 1); });
}

QJSValue ShaderEffectJS::evaluateChecked(const QString& text, const QString& name)
{
    return sEvaluateChecked(mEngine, text, name);
}

QJSValue ShaderEffectJS::callChecked(QJSValue& function, const QJSValueList& args,
                                     const QString& name)
{
    // A script exception comes back from the engine as an error value, while a time-out arrives as
    // a C++ exception. Both end in the catch, so callers see one kind of failure.
    try {
        const QJSValue result = guarded(name, [&] { return function.call(args); });
        throwIfIsError(result, name);
        return result;
    } catch (...) {
        sFailInScript(mGrePath);
    }
}

void ShaderEffectJS::sFailTimedOut(const QString& what)
{
    RuntimeThrow("Uncaught exception in " + what + ":\nScript timed out after " +
                 QString::number(ScriptWatchdog::sTimeLimit()) + " ms");
}

// Call this only from a catch block, as it wraps the exception being handled.
void ShaderEffectJS::sFailInScript(const QString& grePath)
{
    RuntimeThrow("Script error in the ShaderEffect of '" + grePath + "'");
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
    // Without a margin the class text has no such getter, so the answer is 0 and the engine is not
    // touched.
    if (!mDefinesMargin)
        return QJSValue(0);
    try {
        return guarded("_kGet_kMargin", [&] { return mMarginGetter.call(); });
    } catch (...) {
        sFailInScript(mGrePath);
    }
}

// The index is not range-checked. A time-out names the getter by number, so index 2 is reported as
// "_kGet_2".
QJSValue ShaderEffectJS::getGlValue(const int index)
{
    try {
        return guarded(glValueGetterName(QString::number(index)),
                       [&] { return mGlValueGetters[size_t(index)].call(); });
    } catch (...) {
        sFailInScript(mGrePath);
    }
}

QJSValue ShaderEffectJS::toValue(const QPointF& value)
{
    // Creating the array already uses the engine, so it must belong to this thread beforehand.
    hold();
    QJSValue array = mEngine.newArray(2);
    array.setProperty(0, value.x());
    array.setProperty(1, value.y());
    return array;
}

// Gives red, green, blue and alpha as fractions: opaque red becomes [1, 0, 0, 1].
QJSValue ShaderEffectJS::toValue(const QColor& value)
{
    hold();
    QJSValue array = mEngine.newArray(4);
    array.setProperty(0, value.redF());
    array.setProperty(1, value.greenF());
    array.setProperty(2, value.blueF());
    array.setProperty(3, value.alphaF());
    return array;
}
