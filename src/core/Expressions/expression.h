#ifndef EXPRESSION_H
#define EXPRESSION_H

#include "propertybindingparser.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <functional>
#include <memory>

class Property;

// A script driving a number: the definitions run once in the expression's own
// engine, the script is the body of a function whose parameters are the binding
// names in name order. Compiled once, called for every frame asked for.
class Expression : public QObject
{
    Q_OBJECT
public:
    using ResultTester = std::function<void(const QJSValue&)>;

private:
    Expression(const QString& definitionsText, const QString& scriptText,
               PropertyBindingMap&& bindings, std::unique_ptr<QJSEngine>&& engine,
               QJSValue&& evaluateFunction);

public:
    ~Expression() override;

    static QSharedPointer<Expression> sCreate(const QString& bindings, const QString& definitions,
                                              const QString& script, const Property* context,
                                              const ResultTester& resultTester);
    static QSharedPointer<Expression> sCreate(const QString& definitions, const QString& script,
                                              PropertyBindingMap&& bindings,
                                              std::unique_ptr<QJSEngine>&& engine,
                                              QJSValue&& evaluateFunction);

    static void sAddDefinitionsTo(const QString& definitionsText, QJSEngine& engine);
    static void sAddScriptTo(const QString& scriptText, const PropertyBindingMap& bindings,
                             QJSEngine& engine, QJSValue& evaluateFunction,
                             const ResultTester& resultTester);

    // throws unless the test result is a number
    static const ResultTester sQrealAnimatorTester;

    QJSValue evaluate();
    QJSValue evaluate(qreal relFrame);
    bool setAbsFrame(int absFrame);
    bool isValid() const;
    bool dependsOn(const Property* property) const;
    iValueRange identicalRelRange(int absFrame) const;
    bool isStatic() const;
    iValueRange nextNonUnaryIdenticalRelRange(int absFrame) const;

    QString bindingsString() const;
    const QString& definitionsString() const { return mDefinitionsText; }
    const QString& scriptString() const { return mScriptText; }
    const PropertyBindingMap& bindings() const { return mBindings; }
    // set once a call ran out of time; the script is not called again
    bool timedOut() const { return mTimedOut; }
signals:
    void relRangeChanged(const iValueRange& range);
    void currentValueChanged();

private:
    QJSValue call(const QJSValueList& args);

    const QString mDefinitionsText;
    const QString mScriptText;
    PropertyBindingMap mBindings;
    std::unique_ptr<QJSEngine> mEngine;
    QJSValue mEvaluateFunction;
    // the owner, as the bindings know it
    QPointer<const Property> mContext;
    bool mTimedOut = false;
};

// "Uncaught exception in <name> at line <n>:\n<error>"; without the line where the engine
// gives none, as for a script body that does not parse
QString scriptErrorText(const QJSValue& error, const QString& name);
// throws the script error of a text ("Definitions" or "Script") when value is one
void throwIfError(const QJSValue& value, const QString& name);

#endif // EXPRESSION_H
