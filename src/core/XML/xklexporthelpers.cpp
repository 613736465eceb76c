/*
 * Turns brushes and file paths into attributes and back: a brush is stored by its names and looked
 * up again among loaded ones, a file by two paths tried in turn.
 */
#include "xklexporthelpers.h"

#include "Paint/brushcollectiondata.h"
#include "Paint/simplebrushwrapper.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"

#include <QFileInfo>

QDomElement XklExportHelpers::brushToElement(const SimpleBrushWrapper* const brush,
                                             QDomDocument& doc)
{
    QDomElement element = doc.createElement("Brush");
    // Both attributes are written even without a brush, so the element's shape never varies.
    element.setAttribute("collection", brush ? brush->getCollectionName() : QString());
    element.setAttribute("name", brush ? brush->getBrushName() : QString());
    return element;
}

SimpleBrushWrapper* XklExportHelpers::brushFromElement(const QDomElement& element)
{
    return BrushCollectionData::sFindBrush(element.attribute("collection"),
                                           element.attribute("name"));
}

void XklExportHelpers::setAbsAndRelFileSrc(const QString& absPath, QDomElement& element,
                                           const XklExporter& exporter)
{
    element.setAttribute("relSrc", exporter.absPathToRelPath(absPath));
    element.setAttribute("absSrc", absPath);
}

QString XklExportHelpers::getAbsAndRelFileSrc(const QDomElement& element,
                                              const XklImporter& importer)
{
    const QString relSrc = element.attribute("relSrc");
    const QString resolved = importer.relPathToAbsPath(relSrc);
    if (QFileInfo::exists(resolved))
        return resolved;
    const QString absSrc = element.attribute("absSrc");
    // The absolute path is returned without a check that it exists, so a caller may get the path
    // of a missing file; with none stored, the resolved relative path is returned instead.
    return absSrc.isEmpty() ? resolved : absSrc;
}
