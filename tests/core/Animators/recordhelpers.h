/*
 * Gives tests a way to build expected byte records value by value, and a ready context whose
 * exporter and importer share one id table.
 */
#ifndef RECORDHELPERS_H
#define RECORDHELPERS_H

#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "support/streams.h"
#include "zipfileloader.h"

#include <QDomDocument>

namespace records {

// little-endian pieces of expected records
struct Bytes
{
    QByteArray fData;
    template <class T> Bytes& operator<<(T value)
    {
        // The value's memory is copied as it lies, so the argument's type sets the width: a qint32
        // adds four bytes.
        fData.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
};

// a zipped-XML context without an archive behind it
struct XmlContext
{
    QDomDocument fDoc;
    RuntimeIdToWriteId fIds;
    XklReadBoxesHandler fBoxes;
    ZipFileLoader fLoader;
    XklExporter exporter() { return XklExporter(fDoc, nullptr, fIds, "", ""); }
    XklImporter importer() { return XklImporter(fBoxes, fLoader, fIds, ""); }
};

} // namespace records

#endif // RECORDHELPERS_H
