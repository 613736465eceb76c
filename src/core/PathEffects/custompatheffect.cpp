#include "custompatheffect.h"

CustomPathEffect::CustomPathEffect(const QString& name) : PathEffect(name, PathEffectType::CUSTOM)
{
}

void CustomPathEffect::writeIdentifier(kWriteStream& dst) const
{
    PathEffect::writeIdentifier(dst);
    getIdentifier().write(dst);
}

void CustomPathEffect::writeIdentifierXKL(QDomElement& ele) const
{
    PathEffect::writeIdentifierXKL(ele);
    getIdentifier().writeXKL(ele);
}
