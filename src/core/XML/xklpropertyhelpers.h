#ifndef XKLPROPERTYHELPERS_H
#define XKLPROPERTYHELPERS_H

#include <QDomElement>

class Property;
class XklExporter;
class XklImporter;

// Child properties in the zipped-XML form: one child element per property,
// named by its tag name and found again by it.
namespace XklExportHelpers {

// Appends the property's element under tagName; false when it made none.
bool writeProperty(QDomElement& parent, const XklExporter& exp, const QString& tagName,
                   const Property* property);
// Reads the property from the first child element named tagName; false when
// there is none, which leaves the property as it was.
bool readProperty(const QDomElement& parent, const XklImporter& imp, const QString& tagName,
                  Property* property);

} // namespace XklExportHelpers

#endif // XKLPROPERTYHELPERS_H
