#ifndef ZIPFILELOADER_H
#define ZIPFILELOADER_H

#include <QDir>
#include <QString>
#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include <functional>

class QDomDocument;
class QIODevice;
class QTextStream;

// Reads named entries of a zip archive, each handed to a reader function.
class ZipFileLoader
{
public:
    // Entries declaring more than these many bytes are refused before anything is read,
    // so a damaged or hostile archive cannot make a reader allocate without bound.
    static const qint64 sMaxEntrySize;
    static const qint64 sMaxTextEntrySize;
    // No real project's XML document comes near this; a few kilobytes of
    // archive could otherwise inflate to gigabytes of text and its tree.
    static const qint64 sMaxXmlEntrySize;

    ZipFileLoader();
    ~ZipFileLoader();

    ZipFileLoader(const ZipFileLoader&) = delete;
    ZipFileLoader& operator=(const ZipFileLoader&) = delete;

    void setZipPath(const QString& path);

    void process(const QString& file, const std::function<void(QIODevice*)>& func);
    // An entry declaring more than maxSize bytes is refused before it is read.
    void process(const QString& file, const std::function<void(QIODevice*)>& func, qint64 maxSize);
    void processText(const QString& file, const std::function<void(QTextStream&)>& func);
    // Parses the entry into doc as it inflates, without holding its whole text;
    // fails on malformed XML.
    void processXml(const QString& file, QDomDocument& doc);
    // whether the archive holds the entry
    bool contains(const QString& file);

    QString relPathToAbsPath(const QString& relPath) const;

    QString zipName() const { return mZip.getZipName(); }

private:
    QDir mDir;
    QuaZip mZip;
    QuaZipFile mFile;
};

#endif // ZIPFILELOADER_H
