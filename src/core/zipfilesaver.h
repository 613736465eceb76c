#ifndef ZIPFILESAVER_H
#define ZIPFILESAVER_H

#include <QString>
#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include <functional>
#include <memory>

class QDomDocument;
class QIODevice;
class QSaveFile;
class QTextStream;

// Writes a zip archive entry by entry, each filled by a writer function.
//
// An archive created on a path is written to a temporary file beside it and
// replaces the file at the path only at close(), the commit; a failed entry, a
// failed close or destruction without close() leave the previous file untouched.
class ZipFileSaver
{
public:
    ZipFileSaver();
    ~ZipFileSaver();

    ZipFileSaver(const ZipFileSaver&) = delete;
    ZipFileSaver& operator=(const ZipFileSaver&) = delete;

    void setZipPath(const QString& path);
    // The device must be open for writing and seekable; it stays the caller's.
    void setIoDevice(QIODevice* const src);

    void process(const QString& file, const std::function<void(QIODevice*)>& func,
                 const bool compress);
    void processText(const QString& file, const std::function<void(QTextStream&)>& func,
                     const bool compress);
    // Writes the document as indented UTF-8 text with each element's attributes in
    // name order, so that saving the same document gives the same bytes every time.
    void processXml(const QString& file, const QDomDocument& doc, const bool compress);

    // The commit: writes the central directory; an archive on a path then replaces the
    // file there. Throws, leaving the previous file, when an entry or the finish failed.
    void close();

    bool isOpen() const;
    bool hasFailed() const { return mFailed; }
    QString zipName() const { return mZipName; }

private:
    void discard();

    QuaZip mZip;
    QuaZipFile mFile;
    std::unique_ptr<QSaveFile> mSaveFile;
    QString mZipName;
    bool mFailed = false;
};

#endif // ZIPFILESAVER_H
