/*
 * Lets a script read the frame it is evaluated for, taken either from the position the base class
 * stored in setAbsFrame or from the frame passed in, without binding any other property.
 */
#ifndef FRAMEBINDING_H
#define FRAMEBINDING_H

#include "propertybindingbase.h"

#include <QSharedPointer>

// "$frame": the context's relative frame.
class FrameBinding : public PropertyBindingBase
{
    Q_OBJECT
    explicit FrameBinding(const Property* context);

public:
    static QSharedPointer<FrameBinding> sCreate(const Property* context);

    QJSValue getJSValue(QJSEngine& e) override;
    QJSValue getJSValue(QJSEngine& e, qreal relFrame) override;
    iValueRange identicalRelRange(int absFrame) override;
    iValueRange nextNonUnaryIdenticalRelRange(int absFrame) override;
    QString path() const override { return "$frame"; }
};

#endif // FRAMEBINDING_H
