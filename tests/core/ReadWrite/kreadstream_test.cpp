/*
 * Checks what the read stream promises to the code that loads files: values come back as written,
 * older versions are read by their own layout, and damaged data ends in an error. Bytes come from
 * the write stream or, where no writer would produce them, from hand-written hex, and a small
 * holder opens a stream on them. Tests about the device itself use a plain buffer instead.
 * References to boxes and brushes are looked up through the stream, and tasks left with it run
 * when it is destroyed. The last test reads thousands of damaged copies of a whole document.
 */
#include "sampledocument.h"
#include "streamtestutil.h"

#include "Paint/brushcollectiondata.h"
#include "Paint/simplebrushwrapper.h"
#include "ReadWrite/filefooter.h"
#include "core/Boxes/testbox.h"
#include "support/brushes.h"
#include "support/kelotest.h"
#include "support/mutations.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace streamtest;

namespace {

// A read stream over bytes it owns.
class Reading
{
public:
    // The buffer is filled and opened before the stream is made on it. The version decides which
    // layout the stream expects and defaults to the newest.
    explicit Reading(const QByteArray& bytes, const int version = FileFooter::sCurrentVersion)
    {
        mBuffer.setData(bytes);
        mBuffer.open(QIODevice::ReadOnly);
        stream.reset(new kReadStream(version, &mBuffer));
    }

private:
    QBuffer mBuffer; // outlives the stream

public:
    // Declared after the buffer and so destroyed first: the stream still uses its device then, and
    // runs its done tasks.
    std::unique_ptr<kReadStream> stream;
};

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(kReadStream, StringsMatchTheUtf16DecodingAndReadBackAsWritten)
{
    // Whatever the units (lone surrogates, byte-order marks anywhere), the stream reads the
    // units of a string as QString::fromUtf16 decodes them, and a string it wrote as it was.
    std::mt19937 random(7);
    // Both byte orders of the byte-order mark, single halves of surrogate pairs, NUL and a value
    // that is no character: the units a decoder may drop, swap or replace.
    const ushort specials[] = {0xfeff, 0xfffe, 0xd800, 0xdc00, 0xdbff, 0x0000, 0xffff};
    for (int i = 0; i < 500; i++) {
        QVector<ushort> units(1 + int(random() % 12));
        for (auto& unit : units) {
            // About one unit in three is a special one, so they turn up at the start, in the
            // middle and next to each other.
            unit = random() % 3 == 0 ? specials[random() % 7] : ushort(random());
        }
        // Takes the units as they are, without decoding them. The string shares the vector's
        // memory, so the vector must stay alive and unchanged while it is used.
        const QString original =
            QString::fromRawData(reinterpret_cast<const QChar*>(units.data()), units.size());
        // Writes the count and units by hand, past the string writer, as a file from elsewhere
        // could hold them. What is read must equal Qt's own decoding.
        Reading stored(written([&](kWriteStream& s) {
            const quint32 count = quint32(units.size());
            s.write(&count, sizeof(count));
            s.write(units.data(), qint64(units.size()) * 2);
        }));
        QString read;
        *stored.stream >> read;
        EXPECT_EQ(read, QString::fromUtf16(units.data(), units.size())) << i;
        Reading reading(written([&](kWriteStream& s) { s << original; }));
        *reading.stream >> read;
        // A string that went through the stream's own writer must come back unit for unit, even if
        // it begins with a byte-order mark.
        EXPECT_EQ(read, original) << i;
    }
}

TEST(kReadStream, FilePathDependsOnVersion)
{
    const QByteArray bytes = written([](kWriteStream& s) {
        s.setPath("/kelo-none/proj/a.kl");
        s.writeFilePath("/kelo-none/proj/x.png");
        s << 42;
    });
    struct Case
    {
        int version;
        int followingInt; // what the next int reads as
    };
    // Version 20 stored the path alone: the relative string is left unread.
    for (const Case c : {Case{20, 5}, Case{21, 42}, Case{FileFooter::sCurrentVersion, 42}}) {
        Reading reading(bytes, c.version);
        EXPECT_EQ(reading.stream->readFilePath(), "/kelo-none/proj/x.png") << c.version;
        int next;
        *reading.stream >> next;
        // In version 20 the next integer is the length of the unread relative string: "x.png" has
        // five characters, hence 5 and not 42.
        EXPECT_EQ(next, c.followingInt) << c.version;
    }
}

TEST(kReadStream, FilePathPrefersTheFileBesideTheProject)
{
    // The project was written in old/ and moved with its media to new/.
    QTemporaryDir dir;
    // Only new/ is made. The stored absolute path points into old/, which does not exist, so a
    // reader that used it first would give a different result.
    QDir(dir.path()).mkpath("new/media");
    // Opening for writing creates the empty file; the temporary object closes it at once.
    QFile(dir.filePath("new/media/x.png")).open(QIODevice::WriteOnly);
    const QString oldProject = dir.filePath("old/a.kl");
    const QString newProject = dir.filePath("new/a.kl");
    const QByteArray bytes = written([&](kWriteStream& s) {
        s.setPath(oldProject);
        s.writeFilePath(dir.filePath("old/media/x.png"));
        s.writeFilePath(dir.filePath("old/media/gone.png"));
    });
    Reading reading(bytes);
    // Has to come before the paths are read, since the relative part, media/x.png, is looked up
    // beside the project set here.
    reading.stream->setPath(newProject);
    EXPECT_EQ(reading.stream->readFilePath(), dir.filePath("new/media/x.png"));
    // Nothing beside the project: the stored path, though it does not exist either.
    EXPECT_EQ(reading.stream->readFilePath(), dir.filePath("old/media/gone.png"));
}

class BrushReferences : public ::testing::Test
{
protected:
    SimpleBrushWrapper* readBrush(const QString& collection, const QString& name)
    {
        // A reference is the collection's name followed by the brush's name. Building it from
        // plain strings allows names that no installed brush has.
        Reading reading(stored(collection) + stored(name));
        SimpleBrushWrapper* brush = nullptr;
        *reading.stream >> brush;
        return brush;
    }
    SimpleBrushWrapper* at(int collection, int brush) { return mBrushes.at(collection, brush); }

private:
    // Two collections share a name and "Pen" is in all three, so neither name alone identifies a
    // brush.
    const kelotest::InstalledBrushes mBrushes{
        {{"Classic", {"Pen", "Pencil"}}, {"Extra", {"Pen"}}, {"Classic", {"Ink", "Pen"}}}};
};

TEST_F(BrushReferences, FindsTheFirstMatchInLoadOrder)
{
    // The third collection matches as well, with its "Pen" at (2, 1), but the first one loaded
    // wins.
    EXPECT_EQ(readBrush("Classic", "Pen"), at(0, 0));
    EXPECT_EQ(readBrush("Extra", "Pen"), at(1, 0));
    // A later collection of the same name is searched when the first lacks the brush.
    EXPECT_EQ(readBrush("Classic", "Ink"), at(2, 0));
    // An unknown brush gives null and no failure.
    EXPECT_EQ(readBrush("Classic", "Brush"), nullptr);
    EXPECT_EQ(readBrush("", ""), nullptr);
}

TEST_F(BrushReferences, RoundTripsALoadedBrush)
{
    Reading reading(written([&](kWriteStream& s) { s << at(0, 1) << at(1, 0); }));
    SimpleBrushWrapper* first = nullptr;
    SimpleBrushWrapper* second = nullptr;
    *reading.stream >> first >> second;
    EXPECT_EQ(first, at(0, 1));
    EXPECT_EQ(second, at(1, 0));
}

TEST(kReadStream, DoneTasksRunInOrderAtDestructionAndSurviveFailures)
{
    kelotest::clearShownMessages();
    QStringList log;
    // Keeps the box alive until the stream has run its tasks; the stream does not do so itself.
    const auto held = SelfRef::sCreate<TestBox>();
    BoundingBox* const box = held.get();
    {
        Reading reading(QByteArray(8, 0));
        kReadStream& stream = *reading.stream;
        // Added before the box is registered, yet it must find the box, because tasks wait until
        // the stream is destroyed.
        stream.addReadStreamDoneTask([&](kReadStream& s) {
            log << (s.getBoxByReadId(3) == box ? "first sees box" : "first misses box");
            // A task may add another while the tasks run; the new one goes to the end, after
            // "third".
            s.addReadStreamDoneTask([&](kReadStream&) { log << "added by first"; });
        });
        stream.addReadStreamDoneTask([&](kReadStream&) {
            log << "second";
            // A failing task is reported as one message and must not keep the later ones from
            // running.
            RuntimeThrow("the link target is gone");
        });
        stream.addReadStreamDoneTask([&](kReadStream&) { log << "third"; });
        stream.addReadBox(3, box);
        EXPECT_TRUE(log.isEmpty());
    }
    EXPECT_EQ(log, QStringList({"first sees box", "second", "third", "added by first"}));
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("the link target is gone"));
}

TEST(kReadStream, ReadBoxRegistryReplacesAndMisses)
{
    Reading reading{QByteArray()};
    const auto a = SelfRef::sCreate<TestBox>();
    auto b = SelfRef::sCreate<TestBox>();
    reading.stream->addReadBox(1, a.get());
    reading.stream->addReadBox(1, b.get());
    // Both boxes are still alive, so the second is returned because it took over the id, not
    // because the first is gone.
    EXPECT_EQ(reading.stream->getBoxByReadId(1), b.get());
    EXPECT_EQ(reading.stream->getBoxByReadId(2), nullptr);
    // a box dropped after its record failed is freed: links to it find nothing
    b.reset();
    EXPECT_EQ(reading.stream->getBoxByReadId(1), nullptr);
}

TEST(kReadStream, DamagedCountsFailBeforeAllocating)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::function<void(kReadStream&)> read;
        const char* failure;
    };
    const auto readString = [](kReadStream& s) {
        QString v;
        s >> v;
    };
    const auto readBytes = [](kReadStream& s) {
        QByteArray v;
        s >> v;
    };
    const auto readBlock = [](kReadStream& s) { s.readCompressed(); };
    const auto readColor = [](kReadStream& s) {
        QColor v;
        s >> v;
    };
    const auto readDouble = [](kReadStream& s) {
        double v;
        s >> v;
    };
    const QByteArray block = written([](kWriteStream& s) {
        const QByteArray data(1000, 'z');
        s.writeCompressed(data.constData(), data.size());
    });
    QByteArray flipped = block;
    // Byte 12 lies behind the length, the size header and the two bytes that begin the zlib data,
    // so the damage hits the compressed data itself.
    flipped[12] = char(flipped[12] ^ 0x55);
    QByteArray claimsMore = block;
    // The header is the unpacked size, high byte first. The true 1000 is 00 00 03 e8; with 10 in
    // its second byte it becomes 1049576.
    claimsMore[5] = 0x10; // header: 0x00100000 + ... bytes
    // Every size here has to be checked against the bytes that remain before memory is taken for
    // it. "string beyond the end" claims three units, which need six bytes, and has four; "value
    // cut short" has four of the eight bytes of a double.
    const Case cases[] = {
        {"huge string", hex("ffffff7f 4100"), readString, "Damaged data"},
        {"string beyond the end", hex("03000000 41004200"), readString, "Damaged data: string"},
        {"negative byte array", hex("ffffffff"), readBytes, "negative size"},
        {"byte array beyond the end", hex("00000010 01020304"), readBytes,
         "Damaged data: byte array"},
        {"block claiming a gigabyte", hex("08000000 40000000 789c0300"), readBlock,
         "Damaged compressed block"},
        {"block with flipped bits", flipped, readBlock, "Damaged compressed block"},
        {"block claiming more than it holds", claimsMore, readBlock, "Damaged compressed block"},
        {"block without data", hex("04000000 00000005"), readBlock, "Damaged compressed block"},
        {"block shorter than its header", hex("02000000 0000"), readBlock,
         "Damaged compressed block"},
        // Found by fuzzing: two leading bytes, then a block of no bytes at all.
        {"empty block", hex("1903 00000000"),
         [](kReadStream& s) {
             s.seek(2);
             s.readCompressed();
         },
         "Damaged compressed block: 0 bytes"},
        {"unknown colour model", hex("09000000 ffff 0000 0000 0000 0000 0000"), readColor,
         "Damaged colour"},
        {"value cut short", hex("01020304"), readDouble, "Unexpected end of data"},
    };
    for (const auto& c : cases) {
        Reading reading(c.bytes);
        const std::string failure = failureOf([&] { c.read(*reading.stream); });
        EXPECT_TRUE(contains(failure, c.failure)) << c.name << ": " << failure;
    }
}

TEST(kReadStream, CheckAvailableGuardsAgainstOverflow)
{
    Reading reading(QByteArray(64, 0));
    kReadStream& s = *reading.stream;
    // 4 x 16 is exactly the 64 bytes present, the largest request that may pass; 5 x 16 is 80 and
    // fails.
    EXPECT_NO_THROW(s.checkAvailable(4, 16, "points"));
    EXPECT_TRUE(contains(failureOf([&] { s.checkAvailable(5, 16, "points"); }),
                         "Damaged data: points of 5 x 16 bytes"));
    // 2^62 x 16 is 2^66, which would wrap to 0 in 64 bits and seem to fit, so the check cannot
    // rely on the plain product.
    EXPECT_NE(failureOf([&] { s.checkAvailable(qint64(1) << 62, 16, "tiles"); }), "");
    EXPECT_NE(failureOf([&] { s.checkAvailable(-1, 4, "items"); }), "");
    int skip;
    s >> skip;
    // The checks take nothing from the stream: only the integer's four bytes are gone.
    EXPECT_EQ(s.bytesLeft(), 60);
}

TEST(kReadStream, LeavesTheDeviceWhereReadingEnded)
{
    QBuffer buffer;
    buffer.setData(QByteArray(100, 1));
    buffer.open(QIODevice::ReadOnly);
    {
        // The scope destroys the stream before the device is looked at. The device must then stand
        // at 4, behind the one integer read, however much the stream had fetched ahead.
        kReadStream stream(&buffer);
        int value;
        stream >> value;
        EXPECT_EQ(stream.pos(), 4);
    }
    EXPECT_EQ(buffer.pos(), 4);
}

TEST(kReadStream, FollowsTheDeviceAtCheckpoints)
{
    // The application moves the device itself between reads of the stream.
    const QByteArray bytes = written([](kWriteStream& s) {
        s << 5;
        s.writeCheckpoint();
    });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(&buffer);
    int value;
    stream >> value;
    // Puts the device where the checkpoint was written. The stream has to take over this position,
    // not go on from its own idea of it, or the stored 4 would not match.
    buffer.seek(4);
    EXPECT_NO_THROW(stream.readCheckpoint("after the value"));
    EXPECT_EQ(stream.bytesLeft(), 0);
}

TEST(kReadStream, ReadsAcrossItsBufferAndLargeBlocks)
{
    // A block of 150 KiB goes between the small values at i = 1, 9001, 18001 and 27001, so the
    // stream has to change between small reads and large ones and keep its place.
    const QByteArray big(150 * 1024, 'q');
    const QByteArray bytes = written([&](kWriteStream& s) {
        for (int i = 0; i < 30000; i++) {
            s << double(i);
            if (i % 9000 == 1)
                s.write(big.constData(), big.size());
        }
    });
    Reading reading(bytes);
    for (int i = 0; i < 30000; i++) {
        double value;
        *reading.stream >> value;
        // Stops at the first wrong value, since once the place is lost all later ones would fail
        // too.
        ASSERT_EQ(value, double(i));
        if (i % 9000 == 1) {
            QByteArray block(big.size(), Qt::Uninitialized);
            reading.stream->read(block.data(), block.size());
            // Compared inside ASSERT_TRUE, so a failure prints the condition and not two blocks of
            // 150 KiB.
            ASSERT_TRUE(block == big);
        }
    }
    EXPECT_EQ(reading.stream->bytesLeft(), 0);
}

TEST(kReadStream, DamagedStreamsEndCleanly)
{
    // Damaged copies of a valid file must read fully or fail with an error,
    // never crash, hang or run away with memory.
    QByteArray valid;
    {
        QBuffer buffer(&valid);
        buffer.open(QIODevice::WriteOnly);
        kWriteStream stream(&buffer);
        sampledoc::writeDocument(stream);
    }
    {
        QBuffer buffer(&valid);
        buffer.open(QIODevice::ReadOnly);
        // Shows that the file is readable before it is damaged; otherwise the failures counted
        // below would mean nothing.
        ASSERT_EQ(sampledoc::readDocument(buffer).records.count(), 3);
    }
    // Every skipped record logs its failure; thousands of them only hide the result.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int reads = 0;
    // Each round gets its own copy of the bytes, which the buffer needs to be able to point at,
    // and the valid file stays as it is.
    const int failures = kelotest::readMutations(valid, 3000, 20261214, [&](QByteArray damaged) {
        QBuffer buffer(&damaged);
        buffer.open(QIODevice::ReadOnly);
        sampledoc::readDocument(buffer);
        // Reached only if reading did not throw, so it counts the copies that were read to the
        // end, with or without skipped records.
        reads++;
    });
    // The handler is global to the process and must be put back, or later tests would lose their
    // log output.
    qInstallMessageHandler(previous);
    kelotest::clearShownMessages();
    // Some copies must fail as a whole, which shows that the damage reaches the reader. Together
    // with the completed reads they make up all 3000, so no copy ended in another way.
    EXPECT_GT(failures, 0);
    EXPECT_EQ(failures + reads, 3000);
}
