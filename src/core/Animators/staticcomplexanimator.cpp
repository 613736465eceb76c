#include "staticcomplexanimator.h"

#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklpropertyhelpers.h"

#include <QDomElement>

StaticComplexAnimator::StaticComplexAnimator(const QString& name) : ComplexAnimator(name) {}

void StaticComplexAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    for (const auto& child : ca_getChildren())
        child->prp_writeProperty(dst);
}

void StaticComplexAnimator::prp_readProperty_impl(kReadStream& src)
{
    for (const auto& child : ca_getChildren())
        child->prp_readProperty(src);
}

QDomElement StaticComplexAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement(prp_tagNameXKL());
    writeChildPropertiesXKL(ele, exp);
    return ele;
}

void StaticComplexAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    for (const auto& child : ca_getChildren()) {
        const QString tag = child->prp_tagNameXKL();
        XklExportHelpers::readProperty(ele, imp.withAssetsPath(tag + "/"), tag, child.get());
    }
}

void StaticComplexAnimator::writeChildPropertiesXKL(QDomElement& ele, const XklExporter& exp) const
{
    for (const auto& child : ca_getChildren()) {
        const QString tag = child->prp_tagNameXKL();
        XklExportHelpers::writeProperty(ele, *exp.withAssetsPath(tag + "/"), tag, child.get());
    }
}
