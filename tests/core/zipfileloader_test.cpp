/*
 * Reads archives back through ZipFileLoader and checks both the content and the wording of
 * failures. SetUp() writes a small valid archive with ZipFileSaver, and the tests read it as it
 * is, damage a copy of its bytes, or build another archive. Failures are compared as chains,
 * outermost text first: the outer one names the entry and the archive, the inner one the cause.
 * Several tests read another entry after a failure, since one bad entry must not make the loader
 * unusable.
 */
#include "zipfileloader.h"
#include "zipfilesaver.h"

#include "core/ziptestutils.h"
#include "support/mutations.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace ziptest;

namespace {

class ZipFileLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFile = mDir.filePath("sub/a.zip");
        ASSERT_TRUE(QDir(mDir.path()).mkpath("sub"));
        ZipFileSaver saver;
        saver.setZipPath(mFile);
        saver.processText(
            "Doc.xml", [](QTextStream& s) { s << "<Doc/>"; }, true);
        saver.process(
            "stored", [](QIODevice* dst) { dst->write("0123456789"); }, false);
        // Closing here lets a failed save throw into the test; the destructor would only show a
        // message.
        saver.close();
    }

    // Lets exceptions pass, so that callers can wrap it in chainOf().
    QString read(ZipFileLoader& loader, const QString& entry)
    {
        QString text;
        loader.processText(entry, [&](QTextStream& s) { text = s.readAll(); });
        return text;
    }

    QTemporaryDir mDir;
    QString mFile;
};

} // namespace

TEST_F(ZipFileLoaderTest, LookupIsCaseSensitive)
{
    ZipFileLoader loader;
    loader.setZipPath(mFile);
    EXPECT_EQ(read(loader, "Doc.xml"), "<Doc/>");
    EXPECT_EQ(chainOf([&] { read(loader, "doc.xml"); }),
              QStringList({"No doc.xml found in " + mFile}));
}

TEST_F(ZipFileLoaderTest, ThrowingReaderIsNestedAndLoaderStaysUsable)
{
    ZipFileLoader loader;
    loader.setZipPath(mFile);
    const auto chain = chainOf([&] {
        loader.process("stored", [](QIODevice* src) {
            // Stops after 3 of the 10 bytes. The reads below show that the half-read entry was
            // closed and that a new request starts again at its first byte.
            src->read(3);
            RuntimeThrow("Unexpected element");
        });
    });
    EXPECT_EQ(chain, QStringList({"Could not parse stored from " + mFile, "Unexpected element"}));
    EXPECT_EQ(read(loader, "Doc.xml"), "<Doc/>");
    EXPECT_EQ(read(loader, "stored"), "0123456789");
}

TEST_F(ZipFileLoaderTest, MissingOrBrokenArchiveFails)
{
    const QString missing = mDir.filePath("none.zip");
    ZipFileLoader loader;
    // value(0) gives an empty string when nothing was thrown, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(chainOf([&] { loader.setZipPath(missing); }).value(0), "Could not open " + missing);

    const QString junk = mDir.filePath("junk.zip");
    ASSERT_TRUE(writeFileBytes(junk, QByteArray(300, 'j')));
    // The failed call still leaves this path set in the loader, and the message checked below
    // names it.
    EXPECT_EQ(chainOf([&] { loader.setZipPath(junk); }).value(0), "Could not open " + junk);

    // An unopened loader finds nothing instead of crashing.
    EXPECT_EQ(chainOf([&] { read(loader, "Doc.xml"); }).value(0), "No Doc.xml found in " + junk);
}

TEST_F(ZipFileLoaderTest, OversizedDeclaredEntryIsRefusedBeforeReading)
{
    QByteArray data = fileBytes(mFile);
    const int record = centralRecord(data, "stored");
    ASSERT_GE(record, 0);
    // Byte 24 of a central directory record starts the uncompressed size. The entry now claims
    // 4026531840 bytes instead of 10, while its local header and data stay as they were.
    writeLE32(data, record + 24, 0xF0000000u);
    const QString damaged = mDir.filePath("huge.zip");
    ASSERT_TRUE(writeFileBytes(damaged, data));

    ZipFileLoader loader;
    loader.setZipPath(damaged);
    bool called = false;
    const auto chain =
        chainOf([&] { loader.process("stored", [&](QIODevice*) { called = true; }); });
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0], "Could not open stored from " + damaged);
    EXPECT_TRUE(chain[1].contains("exceeds the limit")) << chain[1].toStdString();
    // The refusal must come before the callback runs, so that no reader acts on the false size.
    EXPECT_FALSE(called);
    EXPECT_EQ(read(loader, "Doc.xml"), "<Doc/>");
}

TEST_F(ZipFileLoaderTest, DamagedEntryDataFailsWhenRead)
{
    QByteArray data = fileBytes(mFile);
    const auto entries = localEntries(data);
    ASSERT_EQ(entries.size(), 2);
    ASSERT_EQ(entries[1].name, "stored");
    // The entry is uncompressed, so this turns the digit 4 into X. Length and headers still agree,
    // and only the recorded checksum can give the change away.
    data[entries[1].dataOffset + 4] = 'X';
    const QString damaged = mDir.filePath("crc.zip");
    ASSERT_TRUE(writeFileBytes(damaged, data));

    ZipFileLoader loader;
    loader.setZipPath(damaged);
    const auto chain = chainOf([&] { read(loader, "stored"); });
    ASSERT_EQ(chain.size(), 2);
    // The entry opens normally and fails during reading, hence "parse" here and not "open".
    EXPECT_EQ(chain[0], "Could not parse stored from " + damaged);
    EXPECT_TRUE(chain[1].startsWith("Damaged entry")) << chain[1].toStdString();
}

TEST_F(ZipFileLoaderTest, RelativePathsResolveAgainstArchiveFolder)
{
    ZipFileLoader loader;
    loader.setZipPath(mFile);
    // The archive's folder is sub, so "../" leads to this root, and "./" is removed. None of the
    // files exists: paths are worked out without looking at the disk.
    const QString root = QFileInfo(mDir.path()).absoluteFilePath();
    EXPECT_EQ(loader.relPathToAbsPath("../img.png"), root + "/img.png");
    EXPECT_EQ(loader.relPathToAbsPath("media/./img.png"), root + "/sub/media/img.png");
    EXPECT_EQ(loader.relPathToAbsPath("/abs/img.png"), "/abs/img.png");
}

// Entries are handled one at a time; a nested request must not disturb the open one.
TEST_F(ZipFileLoaderTest, NestedEntriesAreRefusedOnBothSides)
{
    ZipFileLoader loader;
    loader.setZipPath(mFile);
    QByteArray outer;
    QStringList innerChain;
    loader.process("stored", [&](QIODevice* src) {
        outer = src->read(4);
        // chainOf() catches the refusal inside the callback, so the outer read goes on from byte 4
        // and still gets 456789.
        innerChain = chainOf([&] { read(loader, "Doc.xml"); });
        outer += src->readAll();
    });
    EXPECT_EQ(outer, QByteArray("0123456789"));
    EXPECT_EQ(innerChain,
              QStringList({"Could not open Doc.xml from " + mFile, "Another entry is being read"}));

    const QString file = mDir.filePath("nested.zip");
    {
        ZipFileSaver saver;
        saver.setZipPath(file);
        saver.process(
            "outer",
            [&](QIODevice* dst) {
                dst->write("abc");
                innerChain = chainOf([&] {
                    saver.process(
                        "inner", [](QIODevice* d) { d->write("x"); }, true);
                });
                dst->write("def");
            },
            true);
        // Must not throw: a refused nested request does not count as an entry that failed to be
        // written, so the archive is saved with outer alone.
        saver.close();
    }
    EXPECT_EQ(innerChain,
              QStringList({"Could not open inner in " + file, "Another entry is being written"}));
    ZipFileLoader check;
    check.setZipPath(file);
    EXPECT_EQ(read(check, "outer"), "abcdef");
    EXPECT_EQ(chainOf([&] { read(check, "inner"); }).value(0), "No inner found in " + file);
}

TEST_F(ZipFileLoaderTest, XmlEntryIsParsedOrFailsWithItsPlace)
{
    const QString path = mDir.filePath("xml.zip");
    {
        ZipFileSaver saver;
        saver.setZipPath(path);
        saver.processText(
            "good.xml", [](QTextStream& s) { s << "<Object>\n <A x=\"1\"/>\n <B/>\n</Object>"; },
            true);
        saver.processText(
            "bad.xml", [](QTextStream& s) { s << "<Object>\n<A></B>\n</Object>"; }, true);
        saver.close();
    }
    ZipFileLoader loader;
    loader.setZipPath(path);
    QDomDocument doc;
    loader.processXml("good.xml", doc);
    const auto root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "Object");
    // Indentation leaves no text nodes: children are counted by their place.
    EXPECT_EQ(root.childNodes().count(), 2);
    EXPECT_EQ(root.firstChildElement("A").attribute("x"), "1");

    QDomDocument bad;
    const auto chain = chainOf([&] { loader.processXml("bad.xml", bad); });
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0], "Could not parse bad.xml from " + path);
    EXPECT_TRUE(chain[1].startsWith("Invalid XML at line 2")) << chain[1].toStdString();
}

// A small archive whose XML inflates far beyond any real project is refused
// before its text is read; other entries keep their own limits.
TEST_F(ZipFileLoaderTest, XmlEntryBeyondItsCapIsRefusedBeforeReading)
{
    const QString path = mDir.filePath("bomb.zip");
    // One byte over the cap, the smallest size that has to be refused.
    const qint64 size = ZipFileLoader::sMaxXmlEntrySize + 1;
    {
        ZipFileSaver saver;
        saver.setZipPath(path);
        saver.process(
            "properties.xml",
            [size](QIODevice* dst) {
                // Writing the same block of 1048576 spaces repeatedly avoids holding the whole
                // text in memory, and equal bytes compress very well.
                const QByteArray chunk(1 << 20, ' ');
                dst->write("<Object>");
                // The 17 bytes are the two tags, 8 for the opening and 9 for the closing one, so
                // the entry comes out at exactly size bytes.
                qint64 left = size - 17;
                while (left > 0) {
                    const qint64 n = qMin<qint64>(left, chunk.size());
                    dst->write(chunk.constData(), n);
                    left -= n;
                }
                dst->write("</Object>");
            },
            true);
        saver.close();
    }
    // The file stays under 1 MiB, so its own size gives no hint of how much text it holds.
    EXPECT_LT(QFileInfo(path).size(), 1 << 20);
    ZipFileLoader loader;
    loader.setZipPath(path);
    QDomDocument doc;
    const auto chain = chainOf([&] { loader.processXml("properties.xml", doc); });
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0], "Could not open properties.xml from " + path);
    EXPECT_TRUE(chain[1].contains("exceeds the limit of " +
                                  QString::number(ZipFileLoader::sMaxXmlEntrySize)))
        << chain[1].toStdString();
    // The caller's document must stay untouched by the refusal.
    EXPECT_TRUE(doc.isNull());
}

// Seeded damage to a valid archive: each read of its entries ends with their
// content or with an error.
TEST_F(ZipFileLoaderTest, DamagedArchivesReadOrFailCleanly)
{
    const QString path = mDir.filePath("damaged.zip");
    const int errors =
        kelotest::readMutations(fileBytes(mFile), 400, 1218, [&](const QByteArray& bytes) {
            // The changed bytes go through a file because setZipPath() takes a path. A throw at
            // any step ends this call, so the second entry is read only if the first one was
            // accepted.
            if (!writeFileBytes(path, bytes))
                RuntimeThrow("Could not write " + path);
            ZipFileLoader loader;
            loader.setZipPath(path);
            QDomDocument doc;
            loader.processXml("Doc.xml", doc);
            loader.process("stored", [](QIODevice* src) { src->readAll(); });
        });
    // Zero would mean that no damage was ever noticed, and the test would prove nothing.
    EXPECT_GT(errors, 0);
}
