#ifndef XKLEXPORTHELPERS_H
#define XKLEXPORTHELPERS_H

#include <QDomElement>
#include <QString>

class SimpleBrushWrapper;
class XklExporter;
class XklImporter;

// Text forms of values that need the zipped-XML context.
namespace XklExportHelpers {

// A "Brush" element naming the brush's collection and the brush; both empty for none.
QDomElement brushToElement(const SimpleBrushWrapper* const brush, QDomDocument& doc);
// The loaded brush the element names, null when none is loaded under those names.
SimpleBrushWrapper* brushFromElement(const QDomElement& element);

// Stores the path both relative to the project file's folder ("relSrc") and as given ("absSrc").
void setAbsAndRelFileSrc(const QString& absPath, QDomElement& element, const XklExporter& exporter);
// The relative path wins while something exists there, so a project moved together
// with its files keeps finding them.
QString getAbsAndRelFileSrc(const QDomElement& element, const XklImporter& importer);

} // namespace XklExportHelpers

#endif // XKLEXPORTHELPERS_H
