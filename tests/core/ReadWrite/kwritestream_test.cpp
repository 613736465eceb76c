/*
 * Checks that kWriteStream produces an exact byte format and that kReadStream restores the values
 * from it. A table of golden cases pairs a write call, the expected bytes and a read check;
 * separate tests run it value by value in each direction, then with all values in one stream. The
 * remaining tests cover what buffering makes delicate: order while the buffer grows, failures that
 * may surface only at flush, a device moved by its owner, and data still pending when the device
 * closes.
 */
#include "streamtestutil.h"

#include "Paint/simplebrushwrapper.h"
#include "ReadWrite/filefooter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace streamtest;

namespace {

// One value of the format: how it is written, its exact bytes, and a check
// that reading those bytes gives the value back.
struct GoldenCase
{
    std::string name;
    // Runs both on a stream of its own and on one shared with all other cases, so it must set up
    // whatever state it needs, such as the path.
    std::function<void(kWriteStream&)> write;
    QByteArray bytes;
    std::function<void(kReadStream&)> readBack;
};

// T needs both stream operators, a default value and ==. The lambdas copy the value and the name,
// because arguments such as QPointF(1, -2) are temporaries that are gone by the time a test runs
// the case.
template <typename T> GoldenCase value(const std::string& name, const T& val, const char* digits)
{
    return {name, [val](kWriteStream& s) { s << val; }, hex(digits),
            [val, name](kReadStream& s) {
                T read{};
                s >> read;
                EXPECT_EQ(read, val) << name;
            }};
}

GoldenCase stringCase(const std::string& name, const QString& val, const char* digits,
                      const QString& readsAs)
{
    return {name, [val](kWriteStream& s) { s << val; }, hex(digits),
            [readsAs, name](kReadStream& s) {
                // Preset to text, since a default QString equals "" and a reader that left its
                // target untouched would pass the empty cases.
                QString read("not read");
                s >> read;
                EXPECT_EQ(read, readsAs) << name;
            }};
}

// Appends raw UTF-16 units without a decoder, which could drop or act on a byte-order mark before
// the stream sees it.
QString units(std::initializer_list<ushort> codes)
{
    QString str;
    for (const ushort code : codes)
        str.append(QChar(code));
    return str;
}

// Multi-byte numbers are little-endian, except the length inside a compressed block, which
// qCompress stores big-endian. That block's size of 0x0f counts the 4 length bytes and 11 zlib
// bytes but not the size field itself. A string that starts with a byte-order mark gains one unit:
// the mark and 'x' are stored with count 3, not 2.
std::vector<GoldenCase> goldenCases()
{
    // A colour is a 32-bit spec, then a 16-bit alpha and four 16-bit components. Alpha 128 becomes
    // 128 * 0x101 = 0x8080; hue 120 is held in hundredths of a degree, 12000 = 0x2ee0, so its
    // bytes are e02e; a missing hue is ffff. String counts are in UTF-16 units, so a surrogate
    // pair counts 2.
    std::vector<GoldenCase> cases = {
        value("bool true", true, "01"),
        value("bool false", false, "00"),
        value("int", -2, "feffffff"),
        value("int order", 0x01020304, "04030201"),
        value("unsigned int", 0xfffffffeu, "feffffff"),
        value("unsigned long", 0x0102030405060708ul, "0807060504030201"),
        value("double", 1.0, "000000000000f03f"),
        value("negative double", -2.5, "00000000000004c0"),
        value("iValueRange", iValueRange{-1, 5}, "ffffffff 05000000"),
        value("QPointF", QPointF(1, -2), "000000000000f03f 00000000000000c0"),
        value("QRectF", QRectF(1, 2, 3, 4),
              "000000000000f03f 0000000000000040 0000000000000840 0000000000001040"),
        value("QMatrix", QMatrix(1, 0, 0, 1, 5, 6),
              "000000000000f03f 0000000000000000 0000000000000000 000000000000f03f "
              "0000000000001440 0000000000001840"),
        value("rgb colour", QColor(255, 0, 0, 128), "01000000 8080 ffff 0000 0000 0000 0000"),
        value("invalid colour", QColor(), "00000000 ffff 0000 0000 0000 0000 0000"),
        value("hsv colour", QColor::fromHsv(120, 255, 255),
              "02000000 ffff e02e ffff ffff 0000 0000"),
        value("hueless hsv colour", QColor::fromHsv(-1, 0, 128),
              "02000000 ffff ffff 0000 8080 0000 0000"),
        value("cmyk colour", QColor::fromCmyk(255, 0, 0, 0),
              "03000000 ffff ffff 0000 0000 0000 0000"),
        value("hsl colour", QColor::fromHsl(240, 255, 128),
              "04000000 ffff c05d ffff 8080 0000 0000"),
        stringCase("null string", QString(), "00000000", ""),
        stringCase("empty string", QString(""), "00000000", ""),
        stringCase("string", "Ab", "02000000 4100 6200", "Ab"),
        stringCase("non-ASCII string", QString::fromUtf8("\xc3\xa9"), "01000000 e900",
                   QString::fromUtf8("\xc3\xa9")),
        stringCase("surrogate pair", QString::fromUcs4(U"\U0001F600"), "02000000 3dd8 00de",
                   QString::fromUcs4(U"\U0001F600")),
        // The reader drops a leading byte-order mark, and swaps the units after a swapped
        // one: a string that starts with either goes behind a mark of its own.
        stringCase("leading BOM", units({0xfeff, 'x'}), "03000000 fffe fffe 7800",
                   units({0xfeff, 'x'})),
        stringCase("leading swapped BOM", units({0xfffe, 0x4100}), "03000000 fffe feff 0041",
                   units({0xfffe, 0x4100})),
        stringCase("BOM alone", units({0xfeff}), "02000000 fffe fffe", units({0xfeff})),
        stringCase("BOM not leading", units({'x', 0xfeff}), "02000000 7800 fffe",
                   units({'x', 0xfeff})),
        value("empty byte array", QByteArray(), "00000000"),
        value("byte array", QByteArray("\x01\x02", 2), "02000000 0102"),
        {"compressed block",
         [](kWriteStream& s) { EXPECT_EQ(s.writeCompressed("aaaaaaaaaa", 10), 15); },
         hex("0f000000 0000000a 789c4b4c84010014e103cb"),
         [](kReadStream& s) { EXPECT_EQ(s.readCompressed(), QByteArray(10, 'a')); }},
        {"empty compressed block", [](kWriteStream& s) { EXPECT_EQ(s.writeCompressed("", 0), 4); },
         hex("04000000 00000000"), [](kReadStream& s) { EXPECT_EQ(s.readCompressed(), ""); }},
        {"file path",
         [](kWriteStream& s) {
             // Must come before writeFilePath: the second stored string is relative to the folder
             // of this path, here /kelo-none/proj.
             s.setPath("/kelo-none/proj/a.kl");
             s.writeFilePath("/kelo-none/proj/media/x.png");
         },
         stored("/kelo-none/proj/media/x.png") + stored("media/x.png"),
         [](kReadStream& s) { EXPECT_EQ(s.readFilePath(), "/kelo-none/proj/media/x.png"); }},
        {"file path outside the folder",
         [](kWriteStream& s) {
             s.setPath("/kelo-none/proj/a.kl");
             s.writeFilePath("/kelo-none/other/x.png");
         },
         stored("/kelo-none/other/x.png") + stored("../other/x.png"),
         [](kReadStream& s) { EXPECT_EQ(s.readFilePath(), "/kelo-none/other/x.png"); }},
        {"empty file path",
         [](kWriteStream& s) {
             // The working directory is what Qt resolves a relative path against, so an empty path
             // could turn into this very folder; it must stay two empty strings.
             s.setPath(QDir::currentPath() + "/a.kl");
             s.writeFilePath("");
         },
         hex("00000000 00000000"),
         [](kReadStream& s) {
             s.setPath(QDir::currentPath() + "/a.kl");
             EXPECT_EQ(s.readFilePath(), "");
         }},
        {"null brush", [](kWriteStream& s) { s << static_cast<SimpleBrushWrapper*>(nullptr); },
         hex("00000000 00000000"),
         [](kReadStream& s) {
             // Non-null and never dereferenced: the check passes only if the stream assigns null
             // itself.
             SimpleBrushWrapper* brush = reinterpret_cast<SimpleBrushWrapper*>(1);
             s >> brush;
             EXPECT_EQ(brush, nullptr);
         }},
    };
    return cases;
}

QBuffer* openedOn(QBuffer& buffer, const QByteArray& bytes)
{
    // QBuffer ignores setData while it is open, so the data goes in first. The buffer stays the
    // caller's and has to outlive the stream.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return &buffer;
}

} // namespace

TEST(StreamValues, WritesGoldenBytes)
{
    for (const auto& c : goldenCases()) {
        EXPECT_EQ(written(c.write).toHex(' '), c.bytes.toHex(' ')) << c.name;
    }
}

TEST(StreamValues, ReadsGoldenBytesBackExactly)
{
    for (const auto& c : goldenCases()) {
        QBuffer buffer;
        kReadStream stream(openedOn(buffer, c.bytes));
        c.readBack(stream);
        // A right value is not enough: a byte left over would shift whatever follows it in a
        // longer stream.
        EXPECT_EQ(stream.bytesLeft(), 0) << c.name;
    }
}

TEST(StreamValues, ConcatenatedValuesHaveNoPadding)
{
    const auto cases = goldenCases();
    QByteArray expected;
    for (const auto& c : cases)
        expected += c.bytes;
    const QByteArray all = written([&](kWriteStream& s) {
        for (const auto& c : cases)
            c.write(s);
    });
    ASSERT_EQ(all.toHex(' '), expected.toHex(' '));
    QBuffer buffer;
    kReadStream stream(openedOn(buffer, all));
    for (const auto& c : cases)
        c.readBack(stream);
    EXPECT_EQ(stream.bytesLeft(), 0);
}

TEST(StreamValues, BrushReferenceWritesBothNames)
{
    SimpleBrushWrapper brush("Classic", QString::fromUtf8("Pen \xc3\xa9"), nullptr, QByteArray());
    EXPECT_EQ(written([&](kWriteStream& s) { s << &brush; }),
              stored("Classic") + stored(QString::fromUtf8("Pen \xc3\xa9")));
}

TEST(kWriteStream, KeepsOrderAndPositionsWhileItsBufferGrows)
{
    // Small values that cross the buffer's end many times as it grows, blocks
    // from below to above each buffer size, and checkpoints, which store the
    // position, must reach the device in order and with the right positions.
    QByteArray expected;
    const QByteArray bytes = written([&](kWriteStream& s) {
        for (int i = 0; i < 400000; i++) {
            s << i;
            expected.append(reinterpret_cast<const char*>(&i), 4);
            if (i % 20000 == 5) {
                // Sizes run from 3 to 19 * 51200 + 3 = 972803 bytes; the odd 3 also takes the
                // integers after it off 4-byte alignment.
                const QByteArray block(i / 20000 * 50 * 1024 + 3, char('a' + i / 20000));
                s.write(block.constData(), block.size());
                expected += block;
                // Taken before the checkpoint's own 8 bytes are added: the first one follows 6
                // integers and 3 block bytes, so it stores 27.
                const qint64 at = expected.size();
                s.writeCheckpoint();
                expected.append(reinterpret_cast<const char*>(&at), sizeof(at));
            }
        }
    });
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
}

TEST(kWriteStream, ShortWriteFailsInsteadOfTruncating)
{
    ShortDevice device(100);
    device.open(QIODevice::WriteOnly);
    kWriteStream stream(&device);
    // 4 + 200 * 2 = 404 bytes wait in the stream's buffer, so the device's limit of 100 shows only
    // at flush.
    stream << QString(200, 'x');
    const std::string failure = failureOf([&] { stream.flush(); });
    EXPECT_NE(failure.find("Could not write"), std::string::npos) << failure;

    // A block larger than the buffer goes to the device at once and fails there.
    ShortDevice small(10);
    small.open(QIODevice::WriteOnly);
    kWriteStream direct(&small);
    const QByteArray big(100 * 1024, 'x');
    EXPECT_NE(failureOf([&] { direct.write(big.constData(), big.size()); }), "");
}

TEST(kWriteStream, FullDiskFailsOnFlush)
{
    // Opening /dev/full works, but writing to it fails for lack of space. QFile can accept a few
    // bytes into its own buffer, so flush has to push that buffer out too for the error to show.
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    kWriteStream stream(&full);
    stream << 1 << 2.0 << QString("a few bytes that the file keeps in its own buffer");
    EXPECT_NE(failureOf([&] { stream.flush(); }), "");
}

TEST(kWriteStream, FollowsTheDeviceOnlyAfterFlush)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    kWriteStream stream(&buffer);
    stream << 1 << 2;
    stream.flush();
    buffer.seek(0);
    stream << 7;
    // Counts the 4 unflushed bytes from the new device position 0; the flush then replaces the
    // first integer and leaves the 2 behind it.
    EXPECT_EQ(stream.pos(), 4);
    stream.flush();
    EXPECT_EQ(buffer.data().toHex(' '), hex("07000000 02000000").toHex(' '));

    // Moving the device under unflushed data is an error, not a silent mix.
    stream << 9;
    // The last flush left the device at 4, where the pending 9 belongs; at 8 it would land in the
    // wrong place.
    buffer.seek(8);
    EXPECT_NE(failureOf([&] { stream.flush(); }).find("flush the stream first"), std::string::npos);
}

TEST(kWriteStream, WritesEmbeddedFileInFull)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("embedded.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray content;
    for (int i = 0; i < 2500; i++)
        content.append(char(i * 7));
    file.write(content);
    // Closed so that writeFile has to open it itself; it must also close it again.
    file.close();

    qint64 copied = 0;
    const QByteArray bytes = written([&](kWriteStream& s) { copied = s.writeFile(&file); });
    EXPECT_EQ(copied, 2500);
    EXPECT_TRUE(bytes == content);
    EXPECT_FALSE(file.isOpen());
}

TEST(kWriteStream, EmbeddedFileFailures)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    kWriteStream stream(&buffer);
    EXPECT_NE(failureOf([&] { stream.writeFile(nullptr); }).find("No file to write"),
              std::string::npos);
    QFile missing("/kelo-none/missing.bin");
    EXPECT_NE(failureOf([&] { stream.writeFile(&missing); }).find("Could not open file"),
              std::string::npos);
}

TEST(kWriteStream, CompressedBlocksMatchQCompress)
{
    // Blocks written one after another share one compressor; each must still
    // hold exactly what qCompress makes of it.
    std::vector<QByteArray> blocks;
    // The 5 comes after 300000 so that output or state left from a large block would show in a
    // small one.
    for (const int size : {1, 100, 70000, 300000, 5}) {
        QByteArray block(size, Qt::Uninitialized);
        for (int i = 0; i < size; i++)
            block[i] = char((i * 31 / 7) ^ (i >> 9) ^ (size & 0xff));
        blocks.push_back(block);
    }
    QByteArray expected;
    for (const auto& block : blocks) {
        const QByteArray compressed = qCompress(block);
        const qint32 size = compressed.size();
        expected += QByteArray(reinterpret_cast<const char*>(&size), 4) + compressed;
    }
    const QByteArray bytes = written([&](kWriteStream& s) {
        for (const auto& block : blocks)
            s.writeCompressed(block.constData(), block.size());
    });
    ASSERT_TRUE(bytes == expected);
    QBuffer buffer;
    kReadStream stream(openedOn(buffer, bytes));
    for (const auto& block : blocks)
        EXPECT_TRUE(stream.readCompressed() == block);
}

TEST(kWriteStream, ClosingTheDeviceHandsOverEverything)
{
    // Writers commonly close the device while their stream still exists.
    QTemporaryDir dir;
    QFile file(dir.filePath("closed.kl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    kWriteStream stream(&file);
    stream << 1 << QString("last");
    // No flush has run: the integer's 4 bytes and the string's 4 + 8 are pending, and closing must
    // hand over all 16 before the file is reopened.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), hex("01000000") + stored("last"));
}
