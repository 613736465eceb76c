#ifndef PROPERTYBINDINGBASE_H
#define PROPERTYBINDINGBASE_H

#include "Animators/property.h"
#include "framerange.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>

class QJSEngine;

// One named input of an expression. Frames given to it are absolute; ranges it
// reports are relative frames of its context, the property that owns the expression.
class PropertyBindingBase : public QObject
{
    Q_OBJECT
protected:
    explicit PropertyBindingBase(const Property* context);

public:
    // the script value at the context's current frame
    virtual QJSValue getJSValue(QJSEngine& e) = 0;
    // the script value at a relative frame of the context
    virtual QJSValue getJSValue(QJSEngine& e, qreal relFrame) = 0;
    virtual iValueRange identicalRelRange(int absFrame) = 0;
    virtual iValueRange nextNonUnaryIdenticalRelRange(int absFrame) = 0;
    // the right-hand side of the binding in a bindings text
    virtual QString path() const = 0;
    virtual bool dependsOn(const Property* prop);
    virtual bool isValid() const;

    // moves to an absolute frame; true when the value may have changed
    bool setAbsFrame(int absFrame);

    const Property* getContext() const { return mContext.data(); }
    qreal getContextRelFrame() const { return mContextRelFrame; }

    // outside every frame range, so the first move always reports a change
    static constexpr qreal sNoFrame = 123456789.12345679;
signals:
    void relRangeChanged(const iValueRange& range);
    void currentValueChanged();

protected:
    const QPointer<const Property> mContext;
    qreal mContextRelFrame = sNoFrame;
};

#endif // PROPERTYBINDINGBASE_H
