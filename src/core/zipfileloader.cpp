/*
 * Reads single entries of a zip archive and hands them to a callback as a device or a UTF-8 text
 * stream, or parses them into an XML document. setZipPath opens the archive and must come first;
 * the text and XML variants both run through process, which selects, checks, opens and closes the
 * entry. All calls share one archive object and one entry object, so only one entry can be open at
 * a time. Failures are thrown with a message that names the entry and the archive.
 */
#include "zipfileloader.h"

#include "XML/xmltext.h"
#include "exceptions.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamReader>
#include <quazip5/quazipfileinfo.h>

// Limits are in bytes: 1 GiB here, then 256 MiB for text and 64 MiB for XML.
const qint64 ZipFileLoader::sMaxEntrySize = qint64(1) << 30;
const qint64 ZipFileLoader::sMaxTextEntrySize = qint64(256) << 20;
const qint64 ZipFileLoader::sMaxXmlEntrySize = qint64(64) << 20;

// mFile is tied to mZip and opens whichever entry is current there.
ZipFileLoader::ZipFileLoader() : mFile(&mZip) {}

ZipFileLoader::~ZipFileLoader()
{
    // The entry is closed first because it reads through the archive.
    if (mFile.isOpen())
        mFile.close();
    if (mZip.isOpen())
        mZip.close();
}

void ZipFileLoader::setZipPath(const QString& path)
{
    // QuaZip accepts a new name only while it is closed.
    if (mZip.isOpen())
        mZip.close();
    mZip.setZipName(path);
    if (!mZip.open(QuaZip::mdUnzip))
        RuntimeThrow("Could not open " + path);
    // Reached only after a successful open; a failed one leaves the previous folder in place.
    mDir = QFileInfo(path).absoluteDir();
}

void ZipFileLoader::process(const QString& file, const std::function<void(QIODevice*)>& func)
{
    process(file, func, sMaxEntrySize);
}

void ZipFileLoader::process(const QString& file, const std::function<void(QIODevice*)>& func,
                            const qint64 maxSize)
{
    const QString zipName = mZip.getZipName();
    if (mFile.isOpen()) {
        // One entry at a time: selecting another would pull the open one from under its reader.
        try {
            RuntimeThrow("Another entry is being read");
        } catch (...) {
            RuntimeThrow("Could not open " + file + " from " + zipName);
        }
    }
    // Makes the entry current, which the info and open calls below rely on. The case of the name
    // must match.
    if (!mZip.isOpen() || !mZip.setCurrentFile(file, QuaZip::csSensitive))
        RuntimeThrow("No " + file + " found in " + zipName);
    QuaZipFileInfo64 info;
    if (!mZip.getCurrentFileInfo(&info))
        RuntimeThrow("Could not open " + file + " from " + zipName);
    if (static_cast<qint64>(info.uncompressedSize) > maxSize) {
        // Refused before the entry is opened; one of exactly maxSize bytes still passes.
        try {
            RuntimeThrow("Entry of " + QString::number(info.uncompressedSize) +
                         " bytes exceeds the limit of " + QString::number(maxSize) + " bytes");
        } catch (...) {
            RuntimeThrow("Could not open " + file + " from " + zipName);
        }
    }
    if (!mFile.open(QIODevice::ReadOnly))
        RuntimeThrow("Could not open " + file + " from " + zipName);
    try {
        func(&mFile);
    } catch (...) {
        // Without this close, the next call would find the entry open and refuse to run.
        mFile.close();
        RuntimeThrow("Could not parse " + file + " from " + zipName);
    }
    mFile.close();
    // Reported only once the entry was read to its end, e.g. a checksum mismatch.
    const int error = mFile.getZipError();
    // func has already run by now, so a caller should drop what it gathered if this throws.
    if (error != UNZ_OK) {
        try {
            RuntimeThrow("Damaged entry (zip error " + QString::number(error) + ")");
        } catch (...) {
            RuntimeThrow("Could not parse " + file + " from " + zipName);
        }
    }
}

// False can also mean that no archive is open or that an entry is being read, so inside a process
// callback it says nothing about the entry.
bool ZipFileLoader::contains(const QString& file)
{
    // selecting another entry would pull an open one from under its reader
    if (!mZip.isOpen() || mFile.isOpen())
        return false;
    // Changes the archive's current entry; process selects its own again.
    return mZip.setCurrentFile(file, QuaZip::csSensitive);
}

void ZipFileLoader::processText(const QString& file, const std::function<void(QTextStream&)>& func)
{
    process(
        file,
        [&func](QIODevice* const src) {
            QTextStream stream(src);
            // Set before func reads, as the Qt 5 default is the codec of the system locale.
            stream.setCodec(QTextCodec::codecForName("UTF-8"));
            func(stream);
        },
        sMaxTextEntrySize);
}

void ZipFileLoader::processXml(const QString& file, QDomDocument& doc)
{
    // The entry never yields more than its declared size, which the limit
    // bounds; the reader pulls it piece by piece.
    process(
        file,
        [&doc](QIODevice* const src) {
            QXmlStreamReader reader(src);
            QString message;
            int line = 0;
            int column = 0;
            // The false turns namespace processing off, so a tag such as a:b keeps its prefix in
            // its name.
            if (!doc.setContent(&reader, false, &message, &line, &column)) {
                // Thrown inside the callback, so process closes the entry and reports which one
                // failed.
                RuntimeThrow("Invalid XML at line " + QString::number(line) + ", column " +
                             QString::number(column) + ": " + message);
            }
            XmlText::restore(doc);
        },
        sMaxXmlEntrySize);
}

QString ZipFileLoader::relPathToAbsPath(const QString& relPath) const
{
    // Resolved against the archive's folder: for an archive in /a, "b/c.png" gives /a/b/c.png. A
    // path that is already absolute stays so.
    const QString absPath = mDir.absoluteFilePath(relPath);
    return QFileInfo(absPath).absoluteFilePath();
}
