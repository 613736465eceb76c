#ifndef XKLEXPORTHELPERS_H
#define XKLEXPORTHELPERS_H

#include <QDomElement>
#include <QString>

class XklExporter;
class XklImporter;

// Text forms of values that need the zipped-XML context.
namespace XklExportHelpers {

// Stores the path both relative to the project file's folder ("relSrc") and as given ("absSrc").
void setAbsAndRelFileSrc(const QString& absPath, QDomElement& element, const XklExporter& exporter);
// The relative path wins while something exists there, so a project moved together
// with its files keeps finding them.
QString getAbsAndRelFileSrc(const QDomElement& element, const XklImporter& importer);

} // namespace XklExportHelpers

#endif // XKLEXPORTHELPERS_H
