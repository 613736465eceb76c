#include "blendeffect.h"

#include "ReadWrite/kreadstream.h"
#include "blendeffectcollection.h"

#include <QDomElement>

// the first version whose effect records end with the on/off switch
static constexpr int sFirstSwitchVersion = 13;

BlendEffect::BlendEffect(const QString& name, const BlendEffectType type)
    : kEffect(name), mType(type)
{
}

void BlendEffect::writeIdentifier(kWriteStream& dst) const
{
    sWriteCode(dst, qint32(mType));
}

void BlendEffect::writeIdentifierXKL(QDomElement& ele) const
{
    sWriteCodeXKL(ele, qint32(mType));
}

void BlendEffect::prp_readProperty_impl(kReadStream& src)
{
    if (src.klFileVersion() < sFirstSwitchVersion)
        StaticComplexAnimator::prp_readProperty_impl(src);
    else
        kEffect::prp_readProperty_impl(src);
}

void BlendEffect::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    setupDeleteMenu<BlendEffect, BlendEffectCollection>(menu);
}
