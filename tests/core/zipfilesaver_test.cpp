/*
 * Writes archives with ZipFileSaver and inspects them either as raw bytes or through
 * ZipFileLoader. An archive is begun with setZipPath() or setIoDevice(), filled one entry at a
 * time, and finished by close() or by the destructor. The target file must keep its old content
 * until a complete archive takes its place, and a failed save must leave neither a changed target
 * nor a temporary file. Errors reach the caller as exceptions, except in the destructor, which
 * shows a message instead.
 */
#include "zipfileloader.h"
#include "zipfilesaver.h"

#include "core/ziptestutils.h"
#include "support/filesizelimit.h"
#include "support/kelotest.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace ziptest;

namespace {

class ZipFileSaverTest : public ::testing::Test
{
protected:
    // The shown messages are shared by all tests, so leftovers from an earlier one would upset the
    // counts checked here.
    void SetUp() override { kelotest::clearShownMessages(); }

    QString path(const QString& name) const { return mDir.filePath(name); }

    // Everything in the folder except the archive itself: temporary leftovers.
    QStringList strayFiles(const QString& keep) const
    {
        // entryList() skips hidden files unless asked, and a leftover could be one. Folders are
        // left out, so the one that blocks the target further down is not counted.
        QStringList files = QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(keep);
        return files;
    }

    // Saves a minimal project, with the uncompressed mimetype first and the text compressed after
    // it. A failure in close() is thrown to the test.
    void writeProject(const QString& file, const QByteArray& text)
    {
        ZipFileSaver saver;
        saver.setZipPath(file);
        saver.processText(
            "mimetype", [](QTextStream& s) { s << "application/kelo"; }, false);
        saver.process(
            "document.xml", [&](QIODevice* dst) { dst->write(text); }, true);
        saver.close();
    }

    QTemporaryDir mDir;
};

} // namespace

TEST_F(ZipFileSaverTest, MimetypeIsFirstAndStoredInPlainText)
{
    writeProject(path("a.xkl"), QByteArray(4000, 'x'));
    const QByteArray data = fileBytes(path("a.xkl"));
    const auto entries = localEntries(data);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "mimetype");
    // Method 0 is plain storage, so both sizes equal the 16 characters of the text; method 8,
    // checked below, is deflate.
    EXPECT_EQ(entries[0].method, 0);
    EXPECT_EQ(entries[0].size, 16u);
    EXPECT_EQ(entries[0].compressedSize, 16u);
    EXPECT_EQ(data.mid(entries[0].dataOffset, 16), QByteArray("application/kelo"));
    EXPECT_EQ(entries[1].name, "document.xml");
    EXPECT_EQ(entries[1].method, 8);
    EXPECT_LT(entries[1].compressedSize, 4000u);
}

TEST_F(ZipFileSaverTest, SubDirectoriesCreateNoDirectoryEntries)
{
    {
        // There is no close(): the destructor completes the archive at the end of the block,
        // before its bytes are read.
        ZipFileSaver saver;
        saver.setZipPath(path("a.zip"));
        saver.processText(
            "UI/layouts.xml", [](QTextStream& s) { s << "<Layouts/>"; }, true);
        saver.processText(
            "0/1/assets/2/text", [](QTextStream& s) { s << QString("ä"); }, false);
    }
    QStringList names;
    for (const auto& e : localEntries(fileBytes(path("a.zip"))))
        names << e.name;
    // Folder entries such as "UI/" would show up here as additional names.
    EXPECT_EQ(names, QStringList({"UI/layouts.xml", "0/1/assets/2/text"}));

    ZipFileLoader loader;
    loader.setZipPath(path("a.zip"));
    QString text;
    loader.processText("0/1/assets/2/text", [&](QTextStream& s) { text = s.readAll(); });
    EXPECT_EQ(text, QString("ä"));
}

TEST_F(ZipFileSaverTest, WriterFailureIsNestedUnderEntryAndArchive)
{
    const QString file = path("a.zip");
    ZipFileSaver saver;
    saver.setZipPath(file);
    const auto chain = chainOf([&] {
        saver.process(
            "doc.xml", [](QIODevice*) { RuntimeThrow("Disk is tired"); }, true);
    });
    EXPECT_EQ(chain, QStringList({"Could not write doc.xml to " + file, "Disk is tired"}));
}

TEST_F(ZipFileSaverTest, CreateFailuresCarryTheirTarget)
{
    // An ordinary file stands where the path needs a folder, so creating the archive fails
    // whatever rights the user has.
    const QString blocker = path("plain");
    ASSERT_TRUE(writeFileBytes(blocker, "not a folder"));
    const QString bad = blocker + "/a.xkl";
    ZipFileSaver saver;
    const auto chain = chainOf([&] { saver.setZipPath(bad); });
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0], "Could not create " + bad);
    // The wording of the cause is left open; it only has to be there.
    EXPECT_FALSE(chain[1].isEmpty());

    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    ZipFileSaver onDevice;
    EXPECT_EQ(chainOf([&] { onDevice.setIoDevice(&readOnly); }).value(0),
              "Could not open QIODevice");
}

TEST_F(ZipFileSaverTest, ArchiveOnDeviceLeavesDeviceOpenAndNamesNoFile)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    {
        ZipFileSaver saver;
        saver.setIoDevice(&buffer);
        saver.process(
            "a", [](QIODevice* dst) { dst->write("1"); }, true);
        const auto chain = chainOf([&] {
            saver.process(
                "b", [](QIODevice*) { RuntimeThrow("no"); }, true);
        });
        // The text ends after "to " because a device has no file name to give.
        EXPECT_EQ(chain.value(0), "Could not write b to ");
    }
    // The saver is gone by now and has left the device open. The failed b did not spoil the
    // archive either, as a can still be read from it.
    EXPECT_TRUE(buffer.isOpen());
    ASSERT_TRUE(writeFileBytes(path("dev.zip"), buffer.data()));
    ZipFileLoader loader;
    loader.setZipPath(path("dev.zip"));
    QByteArray read;
    loader.process("a", [&](QIODevice* src) { read = src->readAll(); });
    EXPECT_EQ(read, QByteArray("1"));
}

// A save that fails part-way must not cost the user the previous project.
TEST_F(ZipFileSaverTest, FailedSaveKeepsPreviousArchiveByteForByte)
{
    const QString file = path("p.xkl");
    writeProject(file, "version one");
    const QByteArray before = fileBytes(file);
    ASSERT_FALSE(before.isEmpty());

    // Each case gets a saver that already holds its mimetype entry, and must throw.
    struct Case
    {
        const char* what;
        std::function<void(ZipFileSaver&)> fail;
    };
    const Case cases[] = {
        {"writer throws midway",
         [](ZipFileSaver& saver) {
             saver.process(
                 "document.xml",
                 [](QIODevice* dst) {
                     // Part of the entry has already been handed over when the writer fails.
                     dst->write(QByteArray(100000, 'y'));
                     RuntimeThrow("Out of ideas");
                 },
                 true);
         }},
        {"caller throws between entries",
         [](ZipFileSaver& saver) {
             saver.process(
                 "document.xml", [](QIODevice* dst) { dst->write("two"); }, true);
             // Every entry so far is complete, so the destructor must notice that it runs because
             // of an exception. At a normal end of scope it would put this archive in place.
             RuntimeThrow("Scene could not be written");
         }},
        // the last bytes reach the disk only as the archive is put in place
        {"the disk fills",
         [](ZipFileSaver& saver) {
             // The mimetype entry alone takes at least 54 bytes: a 30-byte header, 8 for the name
             // and 16 of text. The second entry cannot fit below 64.
             const kelotest::FileSizeLimit limit(64);
             saver.process(
                 "document.xml", [](QIODevice* dst) { dst->write("a new version"); }, true);
             saver.close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ZipFileSaver saver;
            saver.setZipPath(file);
            saver.processText(
                "mimetype", [](QTextStream& s) { s << "application/kelo"; }, false);
            c.fail(saver);
            // FAIL() returns from the test and does not throw, so the handler below cannot swallow
            // it.
            FAIL() << "no failure";
        } catch (const std::exception&) {
        }
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(strayFiles("p.xkl"), QStringList());
    }

    // A caller that catches the entry failure and closes anyway is told, and keeps the old file.
    ZipFileSaver saver;
    saver.setZipPath(file);
    EXPECT_ANY_THROW(saver.process(
        "x", [](QIODevice*) { RuntimeThrow("bad"); }, true));
    const auto chain = chainOf([&] { saver.close(); });
    EXPECT_EQ(chain.value(0), "Could not save " + file + ": an entry was not written");
    // This saver still exists, so close() itself must have removed the temporary file, not the
    // destructor.
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(strayFiles("p.xkl"), QStringList());
    // The savers in the loop were destroyed while an exception was passing and stayed silent,
    // since the caller already had the error.
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(ZipFileSaverTest, CompletedSaveReplacesPreviousArchive)
{
    const QString file = path("p.xkl");
    writeProject(file, "version one");
    {
        // Ends without close(), so the destructor has to put the new archive in place.
        ZipFileSaver saver;
        saver.setZipPath(file);
        saver.process(
            "document.xml", [](QIODevice* dst) { dst->write("version two"); }, true);
        // Until the archive is complete the previous file is what a reader sees.
        ZipFileLoader early;
        early.setZipPath(file);
        QByteArray read;
        early.process("document.xml", [&](QIODevice* src) { read = src->readAll(); });
        EXPECT_EQ(read, QByteArray("version one"));
    }
    ZipFileLoader loader;
    loader.setZipPath(file);
    QByteArray read;
    loader.process("document.xml", [&](QIODevice* src) { read = src->readAll(); });
    EXPECT_EQ(read, QByteArray("version two"));
    EXPECT_EQ(strayFiles("p.xkl"), QStringList());
}

// When the finished archive cannot take the place of the target, the failure is
// reported (thrown by close(), shown by the destructor) and no temporary file stays.
TEST_F(ZipFileSaverTest, FailedReplaceIsReportedAndCleanedUp)
{
    const QString file = path("p.xkl");
    // Puts a folder with content at the target path, which a file cannot replace. It is called
    // after the entry is written, so that only the last step fails.
    const auto blockTarget = [&] { ASSERT_TRUE(QDir(mDir.path()).mkpath("p.xkl/inside")); };
    {
        ZipFileSaver saver;
        saver.setZipPath(file);
        saver.process(
            "a", [](QIODevice* dst) { dst->write("a"); }, true);
        blockTarget();
        const auto chain = chainOf([&] { saver.close(); });
        ASSERT_EQ(chain.size(), 2);
        EXPECT_EQ(chain[0], "Could not save " + file);
        EXPECT_EQ(strayFiles("p.xkl"), QStringList());
    }
    // close() has already thrown the error, so the destructor must not report it a second time.
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    // Frees the target path, so the second half starts without the obstacle.
    ASSERT_TRUE(QDir(file).removeRecursively());

    {
        ZipFileSaver saver;
        saver.setZipPath(file);
        saver.process(
            "a", [](QIODevice* dst) { dst->write("a"); }, true);
        // Without close(), the failure first appears in the destructor, which reports it as one
        // message.
        blockTarget();
    }
    ASSERT_EQ(kelotest::shownMessages().size(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains("Could not save " + file));
    EXPECT_EQ(strayFiles("p.xkl"), QStringList());
}
