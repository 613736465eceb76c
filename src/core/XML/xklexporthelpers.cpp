#include "xklexporthelpers.h"

#include "XML/xklexporter.h"
#include "XML/xklimporter.h"

#include <QFileInfo>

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
    return absSrc.isEmpty() ? resolved : absSrc;
}
