#ifndef SAMPLEDOCUMENT_H
#define SAMPLEDOCUMENT_H

#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QStringList>

// A small project file laid out as the application writes one: a checkpoint,
// records skippable through future positions, a closing checkpoint, the
// future table and the footer. Each record mixes every kind of value.
namespace sampledoc {

inline void writeRecord(kWriteStream& s, const int index)
{
    s << QString("record %1").arg(index) << index << QColor(10 * index, 20, 30, 40)
      << QPointF(index, -index) << iValueRange{index, index + 10} << (index % 2 == 0);
    const int count = 5 + index;
    s << count;
    for (int i = 0; i < count; i++)
        s << QPointF(i, index);
    s << QByteArray(7 + index, char('a' + index));
    const QByteArray block(300 + index, char('k' + index));
    s.writeCompressed(block.constData(), block.size());
    s.writeCheckpoint();
}

// Returns the record's name; throws when the record is damaged.
inline QString readRecord(kReadStream& s, const int index)
{
    QString name;
    int storedIndex;
    QColor color;
    QPointF point;
    iValueRange range;
    bool even;
    s >> name >> storedIndex >> color >> point >> range >> even;
    int count;
    s >> count;
    s.checkAvailable(count, 16, "points");
    for (int i = 0; i < count; i++)
        s >> point;
    QByteArray bytes;
    s >> bytes;
    const QByteArray block = s.readCompressed();
    s.readCheckpoint("record " + QString::number(index));
    return name;
}

inline void writeDocument(kWriteStream& s, const int records = 3)
{
    s.writeCheckpoint();
    for (int i = 0; i < records; i++) {
        const auto id = s.planFuturePos();
        writeRecord(s, i);
        s.assignFuturePos(id);
    }
    s.writeCheckpoint();
    s.writeFutureTable();
    FileFooter::sWrite(s);
}

struct ReadResult
{
    QStringList records; // names of the records read
    int skipped = 0;     // records skipped through their future position
};

// Reads as the application does; failures of single records are reported and
// skipped, anything else throws.
inline ReadResult readDocument(QIODevice& device, const int records = 3)
{
    const int version = FileFooter::sReadKlFileVersion(&device);
    if (version < 1)
        RuntimeThrow("Incompatible or incomplete data");
    kReadStream s(version, &device);
    s.seek(device.size() - FileFooter::sSize(version) - 4);
    s.readFutureTable();
    s.seek(0);
    s.readCheckpoint("File beginning pos mismatch");
    ReadResult result;
    for (int i = 0; i < records; i++) {
        const kFuturePos future = s.readFuturePos();
        try {
            result.records << readRecord(s, i);
        } catch (const std::exception& e) {
            s.seek(future);
            gPrintExceptionCritical(e);
            result.skipped++;
        }
    }
    s.readCheckpoint("document end");
    return result;
}

} // namespace sampledoc

#endif // SAMPLEDOCUMENT_H
