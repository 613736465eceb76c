/*
 * Keeps the effect's type and writes it as its identifying code, from which the right class is
 * created on reading; renumbering the types would therefore change the meaning of existing files.
 */
#include "transformeffect.h"

#include "transformeffectcollection.h"

#include <QDomElement>

TransformEffect::TransformEffect(const QString& name, const TransformEffectType type)
    : kEffect(name), mType(type)
{
}

void TransformEffect::writeIdentifier(kWriteStream& dst) const
{
    sWriteCode(dst, qint32(mType));
}

void TransformEffect::writeIdentifierXKL(QDomElement& ele) const
{
    sWriteCodeXKL(ele, qint32(mType));
}

void TransformEffect::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    setupDeleteMenu<TransformEffect, TransformEffectCollection>(menu);
}
