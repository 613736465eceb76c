/*
 * Compiles a script into a JavaScript function whose parameters are property bindings, and
 * evaluates it for given frames. sCreate parses the bindings, runs the definitions, then compiles
 * and tests the script in the same engine; a failure on the way throws and leaves no Expression.
 * Arguments go by position, so the bindings map must be walked in the same order when compiling
 * and when calling. Script runs are put under a ScriptWatchdog guard, and the frame range methods
 * tell callers where the bindings, and so the inputs, stay the same.
 */
#include "expression.h"

#include "Animators/property.h"
#include "exceptions.h"
#include "scriptwatchdog.h"

static QString timeoutText()
{
    return QString("Script timed out after %1 ms").arg(ScriptWatchdog::sTimeLimit());
}

QString scriptErrorText(const QJSValue& error, const QString& name)
{
    const QJSValue line = error.property("lineNumber");
    const QString where = line.isNumber() ? " at line " + line.toString() : QString();
    return "Uncaught exception in " + name + where + ":\n" + error.toString();
}

void throwIfError(const QJSValue& value, const QString& name)
{
    // QJSEngine hands script errors back as values, so they have to be turned into C++ exceptions
    // here.
    if (value.isError())
        PlainThrow(scriptErrorText(value, name));
}

const Expression::ResultTester Expression::sQrealAnimatorTester = [](const QJSValue& value) {
    if (!value.isNumber())
        PlainThrow("Invalid return type");
};

Expression::Expression(const QString& definitionsText, const QString& scriptText,
                       PropertyBindingMap&& bindings, std::unique_ptr<QJSEngine>&& engine,
                       QJSValue&& evaluateFunction)
    : mDefinitionsText(definitionsText), mScriptText(scriptText), mBindings(std::move(bindings)),
      mEngine(std::move(engine)), mEvaluateFunction(std::move(evaluateFunction))
{
    for (const auto& binding : mBindings) {
        const auto b = binding.second.get();
        connect(b, &PropertyBindingBase::currentValueChanged, this,
                &Expression::currentValueChanged);
        connect(b, &PropertyBindingBase::relRangeChanged, this, &Expression::relRangeChanged);
        // The first binding that has a context supplies it; nextNonUnaryIdenticalRelRange needs it
        // to convert frames.
        if (!mContext)
            mContext = b->getContext();
    }
}

// the function goes before the engine it lives in
Expression::~Expression()
{
    mEvaluateFunction = QJSValue();
}

QSharedPointer<Expression> Expression::sCreate(const QString& bindings, const QString& definitions,
                                               const QString& script, const Property* context,
                                               const ResultTester& resultTester)
{
    auto bindingsMap = PropertyBindingParser::parseBindings(bindings, nullptr, context);
    auto engine = std::make_unique<QJSEngine>();
    // The definitions run first, since the test call of the script may already use the names they
    // create.
    sAddDefinitionsTo(definitions, *engine);
    QJSValue function;
    sAddScriptTo(script, bindingsMap, *engine, function, resultTester);
    return sCreate(definitions, script, std::move(bindingsMap), std::move(engine),
                   std::move(function));
}

QSharedPointer<Expression> Expression::sCreate(const QString& definitions, const QString& script,
                                               PropertyBindingMap&& bindings,
                                               std::unique_ptr<QJSEngine>&& engine,
                                               QJSValue&& evaluateFunction)
{
    // Takes parts that are already built and checks only that the function can be called; it does
    // not test-run the script as the other overload does.
    if (!evaluateFunction.isCallable())
        RuntimeThrow("Uncallable script:\n" + script);
    return QSharedPointer<Expression>(new Expression(
        definitions, script, std::move(bindings), std::move(engine), std::move(evaluateFunction)));
}

void Expression::sAddDefinitionsTo(const QString& definitionsText, QJSEngine& engine)
{
    QJSValue result;
    bool timedOut;
    {
        const ScriptWatchdog::Guard guard(&engine);
        result = engine.evaluate(definitionsText, "", 1);
        // The result is read while the guard still exists, and the block ends the guard before an
        // exception is thrown.
        timedOut = guard.timedOut();
    }
    // The timeout is checked before the error, so a script that was stopped is reported as timed
    // out and not by whatever value the interrupted run returned.
    if (timedOut)
        PlainThrow("Uncaught exception in Definitions:\n" + timeoutText());
    throwIfError(result, "Definitions");
}

void Expression::sAddScriptTo(const QString& scriptText, const PropertyBindingMap& bindings,
                              QJSEngine& engine, QJSValue& evaluateFunction,
                              const ResultTester& resultTester)
{
    QJSValueList names;
    QJSValueList args;
    // Names and values are collected in one pass so that they match by position: bindings x and y
    // give a function of (x, y), called with the value of x and then that of y.
    for (const auto& binding : bindings) {
        names << QJSValue(binding.first);
        args << binding.second->getJSValue(engine);
    }
    // The script is compiled as a function body of its own, never pasted into
    // program text, so a brace in it cannot close the function and run the
    // rest at the top level; the compile may run the file's definitions'
    // code too (they may replace the constructor), so it is guarded as well.
    bool compileTimedOut;
    {
        const ScriptWatchdog::Guard guard(&engine);
        QJSValue constructor = engine.globalObject().property("Function");
        // JavaScript's Function constructor takes the parameter names first and the body last, so
        // the script text is appended to the names.
        evaluateFunction = constructor.callAsConstructor(names << QJSValue(scriptText));
        compileTimedOut = guard.timedOut();
    }
    if (compileTimedOut)
        PlainThrow("Uncaught exception in Script:\n" + timeoutText());
    throwIfError(evaluateFunction, "Script");
    if (!evaluateFunction.isCallable())
        PlainThrow("Uncallable script.");
    engine.globalObject().setProperty("kEvaluate", evaluateFunction);
    QJSValue result;
    bool timedOut;
    {
        const ScriptWatchdog::Guard guard(&engine);
        // A trial run with the bindings' current values shows errors that compiling cannot, and
        // gives resultTester a value to check. An empty tester accepts any result.
        result = evaluateFunction.call(args);
        timedOut = guard.timedOut();
    }
    if (timedOut)
        PlainThrow("Script test error:\n" + timeoutText());
    if (result.isError())
        PlainThrow("Script test error:\n" + result.toString());
    if (resultTester)
        resultTester(result);
}

// Runs the function for both evaluate overloads. Ordinary script errors are returned as they are,
// for the caller to test with isError. The first timeout sets mTimedOut, and from then on an error
// comes back without running the script.
QJSValue Expression::call(const QJSValueList& args)
{
    if (mTimedOut)
        return mEngine->newErrorObject(QJSValue::GenericError, timeoutText());
    QJSValue result;
    {
        const ScriptWatchdog::Guard guard(mEngine.get());
        result = mEvaluateFunction.call(args);
        mTimedOut = guard.timedOut();
    }
    if (!mTimedOut)
        return result;
    // once, and not again: a script that ran out of time would cost the limit on every frame
    try {
        // Thrown only to be caught below, because the printing function takes an exception; it
        // does not leave this method.
        RuntimeThrow(timeoutText() + ":\n" + mScriptText);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    return mEngine->newErrorObject(QJSValue::GenericError, timeoutText());
}

QJSValue Expression::evaluate()
{
    QJSValueList args;
    args.reserve(int(mBindings.size()));
    for (const auto& binding : mBindings)
        args << binding.second->getJSValue(*mEngine);
    return call(args);
}

// Reads the bindings at relFrame instead of the frame last set with setAbsFrame.
QJSValue Expression::evaluate(qreal relFrame)
{
    QJSValueList args;
    args.reserve(int(mBindings.size()));
    for (const auto& binding : mBindings)
        args << binding.second->getJSValue(*mEngine, relFrame);
    return call(args);
}

bool Expression::setAbsFrame(int absFrame)
{
    bool changed = false;
    for (const auto& binding : mBindings) {
        // The loop does not stop at the first change, or the remaining bindings would stay on the
        // old frame.
        if (binding.second->setAbsFrame(absFrame))
            changed = true;
    }
    return changed;
}

bool Expression::isValid() const
{
    // Without bindings the expression counts as valid.
    for (const auto& binding : mBindings) {
        if (!binding.second->isValid())
            return false;
    }
    return true;
}

bool Expression::dependsOn(const Property* property) const
{
    for (const auto& binding : mBindings) {
        if (binding.second->dependsOn(property))
            return true;
    }
    return false;
}

static iValueRange intersected(const iValueRange& a, const iValueRange& b)
{
    if (!a.isValid() || !b.isValid())
        return iValueRange::INVALID;
    // For example, 0 to 10 and 4 to 20 give 4 to 10.
    return {qMax(a.min, b.min), qMin(a.max, b.max)};
}

// Finds the frames around absFrame over which no binding changes, by intersecting their ranges. It
// stops early once a single frame is left. With no bindings the range is unlimited.
iValueRange Expression::identicalRelRange(int absFrame) const
{
    iValueRange range = iValueRange::EMINMAX;
    for (const auto& binding : mBindings) {
        range = intersected(range, binding.second->identicalRelRange(absFrame));
        if (range.min == range.max)
            return range;
    }
    return range;
}

bool Expression::isStatic() const
{
    // A range without limits around one frame covers all frames, so testing frame 0 is enough.
    return identicalRelRange(0) == iValueRange::EMINMAX;
}

// Looks from absFrame onwards for the next range longer than one frame in which all bindings stay
// the same. EMINMAX is also the answer when there are no bindings or the search reaches EMAX
// without finding one.
iValueRange Expression::nextNonUnaryIdenticalRelRange(int absFrame) const
{
    if (absFrame >= iValueRange::EMAX || mBindings.empty())
        return iValueRange::EMINMAX;
    int frame = absFrame;
    while (true) {
        iValueRange range = iValueRange::EMINMAX;
        // The earliest end among the bindings' ranges is where the search can resume, as the
        // binding it belongs to changes after it.
        int lowestMax = iValueRange::EMAX;
        for (const auto& binding : mBindings) {
            const auto bindingRange = binding.second->nextNonUnaryIdenticalRelRange(frame);
            range = intersected(range, bindingRange);
            lowestMax = qMin(lowestMax, bindingRange.max);
        }
        if (range.min != range.max)
            return range;
        // the ranges are the owner's relative frames; the search goes on in absolute
        // frames, and always forwards
        int next = lowestMax;
        if (mContext && next < iValueRange::EMAX)
            next = mContext->prp_relFrameToAbsFrame(next);
        // Steps at least one frame past the current one, so the loop must end. With no context,
        // ranges 10 to 14 and 14 to 30 meet only in frame 14; the lowest end is 14, and the search
        // resumes at 15.
        next = qMax(next, frame) + 1;
        if (next >= iValueRange::EMAX)
            return iValueRange::EMINMAX;
        frame = next;
    }
}

// Writes one line per binding, such as "x = path;", in the order of the map.
QString Expression::bindingsString() const
{
    QString result;
    for (const auto& binding : mBindings)
        result += binding.first + " = " + binding.second->path() + ";\n";
    return result;
}
