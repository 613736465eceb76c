/*
 * Reads XML text under a size cap and checks its depth, element count and syntax with a streaming
 * reader that keeps no tree. Callers run scan() on the bytes before building a document from them.
 */
#include "xmllimits.h"

#include "exceptions.h"
#include "zipfileloader.h"

#include <QIODevice>
#include <QXmlStreamReader>

QByteArray XmlLimits::readAll(QIODevice* const device)
{
    const qint64 maxSize = ZipFileLoader::sMaxXmlEntrySize;
    QByteArray data;
    // The clamp keeps a huge reported size from reserving more than one byte past the limit; a
    // sequential device has no size known in advance.
    if (!device->isSequential())
        data.reserve(int(qBound(qint64(0), device->size() - device->pos(), maxSize + 1)));
    // in pieces, so that a device longer than the limit is never read whole
    char chunk[65536];
    while (true) {
        const qint64 read = device->read(chunk, sizeof(chunk));
        if (read < 0)
            RuntimeThrow("Could not read the XML text: " + device->errorString());
        if (read == 0)
            break;
        data.append(chunk, int(read));
        // Checking after each piece means at most one chunk beyond the limit is ever held.
        if (data.size() > maxSize) {
            RuntimeThrow("The XML text exceeds the limit of " + QString::number(maxSize) +
                         " bytes");
        }
    }
    return data;
}

void XmlLimits::scan(const QByteArray& xml)
{
    if (xml.size() > ZipFileLoader::sMaxXmlEntrySize) {
        RuntimeThrow("The XML text exceeds the limit of " +
                     QString::number(ZipFileLoader::sMaxXmlEntrySize) + " bytes");
    }
    QXmlStreamReader reader(xml);
    int depth = 0;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Depth counts open elements, so 256 nested ones pass and the next throws. An empty
            // element also yields an end token, which keeps the count balanced.
            if (++depth > sMaxDepth) {
                RuntimeThrow("The XML nests deeper than the limit of " +
                             QString::number(sMaxDepth) + " levels (line " +
                             QString::number(reader.lineNumber()) + ")");
            }
            // Unlike the depth, this count never falls, so it bounds the total size of the tree.
            if (++elements > sMaxElements) {
                RuntimeThrow("The XML holds more than the limit of " +
                             QString::number(sMaxElements) + " elements");
            }
            break;
        case QXmlStreamReader::EndElement:
            depth--;
            break;
        default:
            break;
        }
    }
    // A syntax error, including text that stops early, ends the loop as well, so it can only be
    // told from a normal end here.
    if (reader.hasError()) {
        RuntimeThrow("Not well-formed XML at line " + QString::number(reader.lineNumber()) +
                     ", column " + QString::number(reader.columnNumber()) + ": " +
                     reader.errorString());
    }
}
