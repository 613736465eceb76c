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

// A list whose row the user shows or hides keeps that in an attribute older readers pass
// over, written only while shown: a hidden list's element stays as it was, and so does
// its absence while the list is empty. Gives the list's element with the flag added.
QDomElement writeShownFlag(QDomElement listEle, const Property& list, const XklExporter& exp);
// the flag of the list's element; files from before it read hidden
bool readShownFlag(const QDomElement& listEle);

} // namespace XklExportHelpers

#endif // XKLPROPERTYHELPERS_H
