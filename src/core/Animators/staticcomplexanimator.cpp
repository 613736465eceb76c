#include "staticcomplexanimator.h"

#include <QDomElement>

StaticComplexAnimator::StaticComplexAnimator(const QString& name) : ComplexAnimator(name) {}

void StaticComplexAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    for(const auto& child : ca_getChildren()) child->prp_writeProperty(dst);
}

void StaticComplexAnimator::prp_readProperty_impl(kReadStream& src)
{
    for(const auto& child : ca_getChildren()) child->prp_readProperty(src);
}

QDomElement StaticComplexAnimator::prp_writePropertyXKL_impl(const XklExporter&) const
{
    return QDomElement();
}

void StaticComplexAnimator::prp_readPropertyXKL_impl(const QDomElement&, const XklImporter&) {}

void StaticComplexAnimator::writeChildPropertiesXKL(QDomElement&, const XklExporter&) const {}
