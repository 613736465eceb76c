/*
 * Checks the two means by which a reader notices damage and gets past it. A checkpoint stores the
 * position it was written at, so a reader that is out of step finds a mismatch. The future table,
 * written after the records, holds the end position and id of each planned record, followed by the
 * number of entries. A reader goes to that number, loads the table, returns to the records and
 * takes one entry for each, to seek to if the record fails. The last test joins both on a document
 * of three records.
 */
#include "sampledocument.h"
#include "streamtestutil.h"

#include "support/kelotest.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

QByteArray sampleFile()
{
    return written([](kWriteStream& s) { sampledoc::writeDocument(s); });
}

// Start of record `index`: the first record follows the opening checkpoint,
// every other one the end of the one before, as the table records it.
qint64 recordStart(const QByteArray& file, const int index)
{
    if (index == 0)
        return 8;
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    kReadStream s(&buffer);
    // The entry count is the last four bytes before the footer, and loading the table starts from
    // there.
    s.seek(file.size() - FileFooter::sSize(FileFooter::sCurrentVersion) - 4);
    s.readFutureTable();
    kFuturePos pos;
    // The first entry is the end of record 0, so index 2 takes two entries and returns the end of
    // record 1. This relies on each record of the sample taking a single entry.
    for (int i = 0; i < index; i++)
        pos = s.readFuturePos();
    return pos.fPos;
}

// Overwrites four bytes in place, so the length and all later offsets stay as they were.
void putInt(QByteArray& bytes, const qint64 at, const qint32 value)
{
    bytes.replace(int(at), 4, reinterpret_cast<const char*>(&value), 4);
}

} // namespace

TEST(Checkpoints, FirstCheckpointIsEightZeroBytes)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        s.writeCheckpoint();
        s << 1;
        s.writeCheckpoint();
    });
    // The first checkpoint is at position 0. After its eight bytes and the four of the integer the
    // second one is at 12, stored as 0c.
    EXPECT_EQ(bytes.toHex(' '), hex("0000000000000000 01000000 0c00000000000000").toHex(' '));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream s(&buffer);
    EXPECT_NO_THROW(s.readCheckpoint("start"));
    int value;
    s >> value;
    EXPECT_NO_THROW(s.readCheckpoint("after the value"));
}

TEST(Checkpoints, ReaderOutOfStepFailsWithBothPositions)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        s << 1 << 2 << 3;
        s.writeCheckpoint();
        // Keeps eight bytes behind the wrong position: the data is 12 + 8 + 4 = 24 bytes long and
        // the reader stands at 16. The checkpoint can then be read, and the failure is the
        // mismatch rather than the end of the data.
        s << 0;
    });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream s(&buffer);
    int value;
    s >> value >> value >> value >> value; // four bytes too many
    const std::string failure = failureOf([&] { s.readCheckpoint("Reading the values"); });
    EXPECT_NE(failure.find("readCheckpoint()\n  The QIODevice::pos '16' does not match the "
                           "written QIODevice::pos '"),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find("'.\nReading the values"), std::string::npos) << failure;
}

TEST(FutureTable, UnassignedAndEmptyTables)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        // Planned but never assigned: its position and id both stay -1, written as all ff.
        s.planFuturePos();
        const auto id = s.planFuturePos();
        s << 7;
        s.assignFuturePos(id);
        s.writeFutureTable();
    });
    // Each entry is a 64-bit position and a 64-bit id. The second one was assigned after the
    // integer, at position 4, with id 1; the count 2 closes the table.
    EXPECT_EQ(bytes.toHex(' '), hex("07000000 ffffffffffffffff ffffffffffffffff "
                                    "0400000000000000 0100000000000000 02000000")
                                    .toHex(' '));

    const QByteArray empty = written([](kWriteStream& s) {
        s << 7;
        s.writeFutureTable();
    });
    // Without planned positions the table is just its count of zero.
    EXPECT_EQ(empty.toHex(' '), hex("07000000 00000000").toHex(' '));
    QBuffer buffer;
    buffer.setData(empty);
    buffer.open(QIODevice::ReadOnly);
    kReadStream s(&buffer);
    s.seek(4);
    s.readFutureTable();
    // Loading leaves the stream at the start of the table, which for an empty one is the count
    // itself.
    EXPECT_EQ(s.pos(), 4);
    EXPECT_TRUE(failureOf([&] { s.readFuturePos(); }).find("No future position left") !=
                std::string::npos);
}

// A table read from the end of the bytes, the stream left at the start.
struct TabledStream
{
    // The bytes must end with the table, without a footer behind it, since the count is looked for
    // in the last four bytes. The buffer is filled and opened before the stream is made on it.
    explicit TabledStream(const QByteArray& bytes) : fBuffer(), fStream(nullptr)
    {
        fBuffer.setData(bytes);
        fBuffer.open(QIODevice::ReadOnly);
        fStream = std::make_unique<kReadStream>(&fBuffer);
        fStream->seek(bytes.size() - 4);
        fStream->readFutureTable();
        fStream->seek(0);
    }
    // Declared before the stream, so it is destroyed after it.
    QBuffer fBuffer;
    std::unique_ptr<kReadStream> fStream;
};

TEST(FutureTable, SeekMovesTheTableOnlyForward)
{
    // Six records of one integer each, with ids 0 to 5 and ends at 4, 8, 12, 16, 20 and 24.
    const QByteArray bytes = written([](kWriteStream& s) {
        for (int i = 0; i < 6; i++) {
            const auto id = s.planFuturePos();
            s << i;
            s.assignFuturePos(id);
        }
        s.writeFutureTable();
    });
    TabledStream tabled(bytes);
    kReadStream& s = *tabled.fStream;
    const kFuturePos first = s.readFuturePos();
    kFuturePos third;
    for (int i = 0; i < 3; i++)
        third = s.readFuturePos();
    // The entry with id 0 was taken before the loop, so its three reads give the ids 1, 2 and 3.
    ASSERT_EQ(third.fId, 3);
    s.seek(third);
    // Record 3 ends at 16, where the integer 4 of the next record begins.
    EXPECT_EQ(s.pos(), 16);
    EXPECT_EQ(s.readFuturePos().fId, 4);
    int value;
    s >> value;
    EXPECT_EQ(value, 4);
    // Skipping an earlier record again does not hand out its followers again.
    s.seek(first);
    // Id 4 was handed out above. Going back to position 4 moves only the stream, so the next entry
    // is 5 and not 1.
    EXPECT_EQ(s.readFuturePos().fId, 5);
}

TEST(FutureTable, SkippingARecordSkipsTheEntriesInsideIt)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        // The outer record has id 0 and ends at 12. The inner ones have ids 1 and 2 and end at 8
        // and 12, and the record after them has id 3 and ends at 16.
        const auto outer = s.planFuturePos();
        s << 1;
        for (int i = 0; i < 2; i++) {
            const auto inner = s.planFuturePos();
            s << 2 + i;
            s.assignFuturePos(inner);
        }
        s.assignFuturePos(outer);
        const auto next = s.planFuturePos();
        s << 4;
        s.assignFuturePos(next);
        s.writeFutureTable();
    });
    TabledStream tabled(bytes);
    kReadStream& s = *tabled.fStream;
    const kFuturePos outer = s.readFuturePos();
    EXPECT_EQ(s.readFuturePos().fId, 1);
    // The outer record fails while its first inner one is read.
    s.seek(outer);
    EXPECT_EQ(s.pos(), 12);
    const kFuturePos next = s.readFuturePos();
    // Id 2 was never taken, but it lies inside the skipped record, so the seek has to pass over
    // it. Otherwise the next record would get an end that is already behind it.
    EXPECT_EQ(next.fId, 3);
    int value;
    s >> value;
    EXPECT_EQ(value, 4);
    EXPECT_EQ(s.pos(), next.fPos);
}

// An entry whose id is not its place in the table could send a reader back to
// another record's end; it counts as never assigned.
TEST(FutureTable, EntryIsTakenOnlyAtItsOwnIndex)
{
    // Two entries, both at position 4 with id 0, and the entry count 2.
    const QByteArray bytes = hex("07000000 0400000000000000 0000000000000000 "
                                 "0400000000000000 0000000000000000 02000000");
    TabledStream tabled(bytes);
    kReadStream& s = *tabled.fStream;
    const kFuturePos first = s.readFuturePos();
    EXPECT_TRUE(first.isAssigned());
    EXPECT_EQ(first.fPos, 4);
    const kFuturePos second = s.readFuturePos();
    EXPECT_FALSE(second.isAssigned());
    EXPECT_NE(failureOf([&] { s.seek(second); }), "");
}

TEST(FutureTable, DamagedTablesFailCleanly)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        const auto id = s.planFuturePos();
        s << 1;
        s.assignFuturePos(id);
        s.writeFutureTable();
    });
    // Four bytes of data and one entry of 16 come first, so the count is at 20.
    const qint64 countAt = bytes.size() - 4;
    struct Case
    {
        const char* name;
        qint64 at;
        qint32 value;
        const char* failure;
    };
    // The first two cases damage the count. The third overwrites the low half of the entry's
    // position, which follows the integer at 4, and leaves the count valid.
    const Case cases[] = {
        {"count beyond the data", countAt, 1000, "Damaged future table"},
        {"negative count", countAt, -3, "Damaged future table"},
        {"position beyond the data", 4, 5000, "Cannot go to position"},
    };
    for (const auto& c : cases) {
        QByteArray damaged = bytes;
        putInt(damaged, c.at, c.value);
        QBuffer buffer;
        buffer.setData(damaged);
        buffer.open(QIODevice::ReadOnly);
        kReadStream s(&buffer);
        // Loading, taking the entry and seeking are caught together; the message tells which check
        // stopped the damaged value.
        const std::string failure = failureOf([&] {
            s.seek(countAt);
            s.readFutureTable();
            s.seek(s.readFuturePos());
        });
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.name << ": " << failure;
    }
}

TEST(FutureTable, UnassignedEntryCannotBeSkippedTo)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        s.planFuturePos();
        s.writeFutureTable();
    });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream s(&buffer);
    // The single entry fills the first 16 bytes, and its count follows.
    s.seek(16);
    s.readFutureTable();
    const kFuturePos pos = s.readFuturePos();
    EXPECT_FALSE(pos.isAssigned());
    EXPECT_NE(failureOf([&] { s.seek(pos); }), "");
}

TEST(FutureTable, DamagedMiddleRecordIsSkippedAndReported)
{
    const QByteArray valid = sampleFile();
    {
        // The undamaged file must give all three records first, or a missing one below would prove
        // nothing.
        QBuffer buffer;
        buffer.setData(valid);
        buffer.open(QIODevice::ReadOnly);
        const auto result = sampledoc::readDocument(buffer);
        EXPECT_EQ(result.records, QStringList({"record 0", "record 1", "record 2"}));
    }
    const qint64 middle = recordStart(valid, 1);
    // Offsets inside the middle record: its name's count, its point count
    // (after name 2*8+4, index 4, colour 16, point 16, range 8, flag 1) and its
    // closing checkpoint.
    const qint64 pointCount = middle + 20 + 4 + 16 + 16 + 8 + 1;
    struct Case
    {
        const char* name;
        qint64 at;
        qint32 value;
        const char* failure;
    };
    // The two counts claim far more than the file holds and fail at once. The checkpoint is the
    // last eight bytes before record 2, and its wrong value shows only after the rest of the
    // middle record was read.
    const Case cases[] = {
        {"string count", middle, 0x10000000, "Damaged data: string"},
        {"point count", pointCount, 0x7fffffff, "Damaged data: points"},
        {"checkpoint", recordStart(valid, 2) - 8, 12345, "does not match"},
    };
    for (const auto& c : cases) {
        QByteArray damaged = valid;
        putInt(damaged, c.at, c.value);
        QBuffer buffer;
        buffer.setData(damaged);
        buffer.open(QIODevice::ReadOnly);
        // Drops the messages of the case before, so that exactly one is expected below.
        kelotest::clearShownMessages();
        const auto result = sampledoc::readDocument(buffer);
        // Reading record 2 shows that the reader resumed at the end given by the table, not where
        // the failure left it.
        EXPECT_EQ(result.records, QStringList({"record 0", "record 2"})) << c.name;
        EXPECT_EQ(result.skipped, 1) << c.name;
        ASSERT_EQ(kelotest::shownMessages().count(), 1) << c.name;
        EXPECT_TRUE(kelotest::shownMessages().first().text.contains(c.failure))
            << c.name << ": " << kelotest::shownMessages().first().text.toStdString();
    }
    kelotest::clearShownMessages();
}
