#ifndef XKLZIPFILESAVER_H
#define XKLZIPFILESAVER_H

#include "zipfilesaver.h"

#include <QDir>
#include <QString>

// The archive of one zipped-XML save, shared by every exporter of that save.
// The project file is replaced only at close(), once the archive is complete; the last
// shared reference going without it leaves the previous file (see ZipFileSaver).
class XklZipFileSaver
{
public:
    XklZipFileSaver();

    XklZipFileSaver(const XklZipFileSaver&) = delete;
    XklZipFileSaver& operator=(const XklZipFileSaver&) = delete;

    void setPath(const QString& path);
    QString absPathToRelPath(const QString& absPath) const;

    // Completes the archive and replaces the project file, reporting failures.
    void close() { mFileSaver.close(); }

    ZipFileSaver& getZipSaver() { return mFileSaver; }
    const ZipFileSaver& getZipSaver() const { return mFileSaver; }
    const QDir& getDir() const { return mDir; }

private:
    QDir mDir;
    ZipFileSaver mFileSaver;
};

#endif // XKLZIPFILESAVER_H
