/*
 * Stores properties as tagged child elements and a list's visibility as an attribute, treating a
 * null element as nothing written or nothing to read.
 */
#include "xklpropertyhelpers.h"

#include "Animators/property.h"
#include "XML/xklexporter.h"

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
    // Only direct children are searched, so the same tag deeper in the tree is not mistaken for
    // this property.
    const auto ele = parent.firstChildElement(tagName);
    if (ele.isNull())
        return false;
    property->prp_readPropertyXKL(ele, imp);
    return true;
}

QDomElement XklExportHelpers::writeShownFlag(QDomElement listEle, const Property& list,
                                             const XklExporter& exp)
{
    // A null element passes through unchanged here, so the caller must check the result before
    // appending it.
    if (!list.SWT_isVisible())
        return listEle;
    // a shown list keeps its element even while empty
    if (listEle.isNull())
        listEle = exp.createElement(list.prp_tagNameXKL());
    listEle.setAttribute("shown", "true");
    return listEle;
}

bool XklExportHelpers::readShownFlag(const QDomElement& listEle)
{
    // A null element or a missing attribute gives an empty string, which compares as hidden.
    return listEle.attribute("shown") == "true";
}
