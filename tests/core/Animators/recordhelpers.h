#ifndef RECORDHELPERS_H
#define RECORDHELPERS_H

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "zipfileloader.h"

#include <QBuffer>
#include <QDomDocument>
#include <functional>

namespace records {

inline QByteArray write(const std::function<void(kWriteStream&)>& writer,
                        const QList<int>& widgetIds = {})
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        kWriteStream stream(&buffer);
        for (const int id : widgetIds)
            stream.widgetIds().assign(id);
        writer(stream);
        stream.flush();
    }
    return data;
}

inline void read(QByteArray data, int version, const std::function<void(kReadStream&)>& reader,
                 const QList<int>& widgetIds = {})
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(version, &buffer);
    for (const int id : widgetIds)
        stream.widgetIds().assign(id);
    reader(stream);
}

// little-endian pieces of expected records
struct Bytes
{
    QByteArray fData;
    template <class T> Bytes& operator<<(T value)
    {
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
