/*
 * Pairs the archive writer with the project file's folder; setPath() must come before
 * absPathToRelPath(), which measures paths from that folder.
 */
#include "xklzipfilesaver.h"

#include "exceptions.h"

#include <QFileInfo>

XklZipFileSaver::XklZipFileSaver() {}

void XklZipFileSaver::setPath(const QString& path)
{
    mDir = QFileInfo(path).absoluteDir();
    try {
        mFileSaver.setZipPath(path);
    } catch (...) {
        RuntimeThrow("Could not open file for writing '" + path + "'.");
    }
}

QString XklZipFileSaver::absPathToRelPath(const QString& absPath) const
{
    return mDir.relativeFilePath(absPath);
}
