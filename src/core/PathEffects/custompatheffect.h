#ifndef CUSTOMPATHEFFECT_H
#define CUSTOMPATHEFFECT_H

#include "ReadWrite/customidentifier.h"
#include "customhandler.h"
#include "patheffect.h"

// The base of path effects that plug-ins supply. All share one type code; the
// identifier written after it says which plug-in, in which version, made the effect.
class CustomPathEffect : public PathEffect
{
    Q_OBJECT
protected:
    explicit CustomPathEffect(const QString& name);

public:
    virtual CustomIdentifier getIdentifier() const = 0;

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;
};

// The loaded path effect plug-ins, in load order.
using PathEffectPlugins = CustomHandler<PathEffect, CustomPathEffect>;

#endif // CUSTOMPATHEFFECT_H
