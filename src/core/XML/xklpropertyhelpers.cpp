#include "xklpropertyhelpers.h"

#include "Animators/property.h"

bool XklExportHelpers::writeProperty(QDomElement& parent, const XklExporter& exp,
                                     const QString& tagName, const Property* property)
{
    const auto ele = property->prp_writeNamedPropertyXKL(tagName, exp);
    if (ele.isNull())
        return false;
    parent.appendChild(ele);
    return true;
}

bool XklExportHelpers::readProperty(const QDomElement& parent, const XklImporter& imp,
                                    const QString& tagName, Property* property)
{
    const auto ele = parent.firstChildElement(tagName);
    if (ele.isNull())
        return false;
    property->prp_readPropertyXKL(ele, imp);
    return true;
}
