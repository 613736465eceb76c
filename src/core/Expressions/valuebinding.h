/*
 * Gives a script the value its owner would have if there were no expression, read through the
 * context's base-value calls, so a script can build on the keys without evaluating itself again.
 */
#ifndef VALUEBINDING_H
#define VALUEBINDING_H

#include "propertybindingbase.h"

#include <QSharedPointer>

// "$value": the context's own keyed value, without its expression.
class ValueBinding : public PropertyBindingBase
{
    Q_OBJECT
    explicit ValueBinding(const Property* context);

public:
    static QSharedPointer<ValueBinding> sCreate(const Property* context);

    QJSValue getJSValue(QJSEngine& e) override;
    QJSValue getJSValue(QJSEngine& e, qreal relFrame) override;
    iValueRange identicalRelRange(int absFrame) override;
    iValueRange nextNonUnaryIdenticalRelRange(int absFrame) override;
    QString path() const override { return "$value"; }
};

#endif // VALUEBINDING_H
