#ifndef SHADEREFFECTJS_H
#define SHADEREFFECTJS_H

#include "Expressions/scriptwatchdog.h"
#include "Graphics/krect.h"

#include <QColor>
#include <QJSEngine>
#include <QJSValue>
#include <QPointF>
#include <QStringList>

#include <memory>
#include <vector>

// The names a script declares "extern", in order, taken out of the script: those
// variables keep their values from one evaluation to the next.
QStringList extractExternFromScript(QString& script);
QString glValueGetterName(const QString& name);
// Throws scriptErrorText() for an error value.
void throwIfIsError(const QJSValue& value, const QString& name);

// One script engine holding an instance of a shader effect's generated script class.
// Every call into the engine runs under the script watchdog: a script that runs too long
// is interrupted and fails like a script error. Failures name the definition's file.
// One thread at a time: the pass that owns the engine. A script value dropped on a thread
// other than its engine's is freed later on the engine's thread, behind the back of the
// thread that uses the engine then; so each call takes the engine over for its thread,
// and a thread that is done with it parks it (no thread) for the next one to take.
class ShaderEffectJS
{
public:
    struct GlValueBlueprint
    {
        QString name;
        QString script;
    };

    // The generated class text of one definition, shared by all its engines.
    struct Blueprint
    {
        static std::shared_ptr<Blueprint> sCreate(const QString& definitions, QString calculate,
                                                  const QStringList& propertyNames,
                                                  const QList<GlValueBlueprint>& glValues,
                                                  const QString& margin);
        QString source;
        QStringList glValueNames;
        bool definesMargin = false;
        // the definition's file, named in script failures
        QString grePath;
    };

    // Throws when the class text does not run (syntax error, Definitions failing or
    // running too long).
    explicit ShaderEffectJS(const Blueprint& blueprint);
    ~ShaderEffectJS();
    ShaderEffectJS(const ShaderEffectJS&) = delete;
    ShaderEffectJS& operator=(const ShaderEffectJS&) = delete;

    // Lets go of the engine on this thread; no value of it may be kept here afterwards.
    void park();
    // Parks the engine when a thread's step with it ends, after the step's values are gone.
    class ParkWhenDone
    {
    public:
        explicit ParkWhenDone(ShaderEffectJS& js) : mJs(js) {}
        ~ParkWhenDone() { mJs.park(); }
        ParkWhenDone(const ParkWhenDone&) = delete;
        ParkWhenDone& operator=(const ParkWhenDone&) = delete;

    private:
        ShaderEffectJS& mJs;
    };

    // Each throws on a script error or a time-out.
    void setValues(const QList<QJSValue>& values);
    void setSceneRect(const kIRect& rect);
    void evaluate();
    QJSValue getMarginValue();

    int glValueCount() const { return int(mGlValueGetters.size()); }
    // Stays valid for the engine's life; index below glValueCount.
    QJSValue* getGlValueGetter(int index) { return &mGlValueGetters[size_t(index)]; }
    QJSValue getGlValue(int index);

    QJSValue toValue(const QPointF& value);
    QJSValue toValue(const QColor& value);

    // Runs what reads the engine under the watchdog; a time-out throws naming what.
    template <class F> auto guarded(const QString& what, const F& call) -> decltype(call())
    {
        hold();
        return sGuarded(mEngine, what, call);
    }

    // Runs the class text and makes its instance as an engine of its own would, failing
    // the same way, in one engine that serves every check: building an engine costs more
    // than compiling a shader. GUI thread; the engine goes with the application object.
    static void sCheck(const Blueprint& blueprint);

    const QString& grePath() const { return mGrePath; }

private:
    // Takes the engine over for this thread; throws when another thread holds it.
    void hold();
    template <class F>
    static auto sGuarded(QJSEngine& engine, const QString& what, const F& call) -> decltype(call())
    {
        const ScriptWatchdog::Guard guard(&engine);
        try {
            auto result = call();
            if (!guard.timedOut())
                return result;
        } catch (...) {
            if (!guard.timedOut())
                throw;
        }
        sFailTimedOut(what);
    }
    // the class text evaluated and its instance made in the engine
    static void sInstantiate(QJSEngine& engine, const QString& source);
    static QJSValue sEvaluateChecked(QJSEngine& engine, const QString& text, const QString& name);
    QJSValue evaluateChecked(const QString& text, const QString& name);
    QJSValue callChecked(QJSValue& function, const QJSValueList& args, const QString& name);
    [[noreturn]] static void sFailTimedOut(const QString& what);
    // rethrows the failure being handled inside one naming the definition
    [[noreturn]] static void sFailInScript(const QString& grePath);

    const QString mGrePath;
    const bool mDefinesMargin;
    QJSEngine mEngine;
    // A value kept alive keeps the engine's value storage mapped: without one, each
    // result maps a page and unmaps it when it goes, and every unmapping stops all the
    // process's threads to flush their address caches.
    const QJSValue mGlobal;
    QJSValue mSetSceneRectFn;
    QJSValue mSetFn;
    QJSValue mEvaluateFn;
    std::vector<QJSValue> mGlValueGetters;
    QJSValue mMarginGetter;
};

#endif // SHADEREFFECTJS_H
