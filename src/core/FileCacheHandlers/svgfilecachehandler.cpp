#include "svgfilecachehandler.h"

#include "fileextensions.h"
#include "kdialogs.h"

#include <QFileInfo>

void SvgFileCacheHandler::replace()
{
    const QString chosen =
        kDialogs::openFile("Replace SVG Source " + path(), path(), "Files (*.svg)");
    if (chosen.isEmpty() || !QFileInfo::exists(chosen) || !hasVectorExt(chosen))
        return;
    try {
        setPath(chosen);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}
