/*
 * Writes small projects with XklExporter and XklZipFileSaver into a temporary folder, reads them
 * back with XklImporter and ZipFileLoader, and compares names, bytes and error texts. An exporter
 * places its assets under its object path, then assets/, then its own assets path, and an importer
 * made with the same object path finds them there. The saver needs setPath before the first write
 * and close before the archive is read. A last test covers XklReadBoxesHandler, which maps read
 * ids to boxes and holds tasks until it is destroyed.
 */
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "zipfileloader.h"

#include "core/Boxes/testbox.h"
#include "core/ziptestutils.h"
#include "support/kelotest.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace ziptest;

namespace {

class XklContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list of shown messages is shared between tests, so each test of this fixture starts
        // from an empty one.
        kelotest::clearShownMessages();
        mFile = mDir.filePath("project.xkl");
    }

    QByteArray readAsset(const XklImporter& importer, const QString& name)
    {
        QByteArray data;
        // The bytes are copied out inside the callback. A missing asset throws from processAsset,
        // so an empty result is not how absence shows.
        importer.processAsset(name, [&](QIODevice* src) { data = src->readAll(); });
        return data;
    }

    QTemporaryDir mDir;
    QString mFile;
    RuntimeIdToWriteId mIds;
};

void writeBytes(const XklExporter& exporter, const QString& name, const QByteArray& bytes)
{
    exporter.processAsset(
        name, [&](QIODevice* dst) { dst->write(bytes); }, true);
}

} // namespace

TEST_F(XklContextTest, ObjectDocumentAndAssetsRoundTrip)
{
    {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(mFile);
        QDomDocument doc;
        const auto exporter =
            XklExporter::sCreate<XklExporter>(doc, saver, mIds, "scene0/box1/", QString());
        QDomElement root = exporter->createElement("Box");
        root.appendChild(exporter->createTextNode("text & more"));
        doc.appendChild(root);

        writeBytes(*exporter, "plain", "own");
        // withAssetsPath makes a further exporter and leaves the one it is called on as it was.
        // The parts add up, 3/ and then 7/ giving 3/7/, while object path and document stay the
        // same.
        const auto child = exporter->withAssetsPath("3/");
        writeBytes(*child, "surface", "child three");
        const auto grandChild = child->withAssetsPath("7/");
        writeBytes(*grandChild, "surface", "child seven of three");
        EXPECT_EQ(grandChild->getAssetsPath(), "3/7/");
        EXPECT_EQ(grandChild->getPath(), "scene0/box1/");
        EXPECT_EQ(&grandChild->getDocument(), &doc);
        EXPECT_EQ(exporter->getAssetsPath(), "");

        saver->getZipSaver().processText(
            exporter->getPath() + "data.xml", [&](QTextStream& s) { s << doc.toString(); }, true);
        saver->close();
    }

    QStringList names;
    for (const auto& e : localEntries(fileBytes(mFile)))
        names << e.name;
    // Entries stand in the order they were written, and data.xml lies beside the assets folder,
    // not in it.
    EXPECT_EQ(names, QStringList({"scene0/box1/assets/plain", "scene0/box1/assets/3/surface",
                                  "scene0/box1/assets/3/7/surface", "scene0/box1/data.xml"}));

    ZipFileLoader loader;
    loader.setZipPath(mFile);
    XklReadBoxesHandler handler;
    const XklImporter importer(handler, loader, mIds, "scene0/box1/");
    QDomDocument doc;
    loader.processText(importer.getPath() + "data.xml",
                       [&](QTextStream& s) { ASSERT_TRUE(doc.setContent(s.readAll())); });
    EXPECT_EQ(doc.documentElement().tagName(), "Box");
    EXPECT_EQ(doc.documentElement().text(), "text & more");
    EXPECT_EQ(readAsset(importer, "plain"), "own");
    EXPECT_EQ(readAsset(importer.withAssetsPath("3/"), "surface"), "child three");
    EXPECT_EQ(readAsset(importer.withAssetsPath("3/").withAssetsPath("7/"), "surface"),
              "child seven of three");
    EXPECT_EQ(importer.getAssetsPath(), "");

    // The error names the full entry path, built from scene0/box1/, assets/ and 4/, and the
    // archive.
    const auto chain = chainOf([&] { readAsset(importer.withAssetsPath("4/"), "surface"); });
    EXPECT_EQ(chain, QStringList({"No scene0/box1/assets/4/surface found in " + mFile}));
}

TEST_F(XklContextTest, PathsAreRelativeToProjectFolder)
{
    ASSERT_TRUE(QDir(mDir.path()).mkpath("media"));
    const QString root = QFileInfo(mDir.path()).absoluteFilePath();
    const auto saver = std::make_shared<XklZipFileSaver>();
    saver->setPath(mFile);
    QDomDocument doc;
    const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, mIds, "0/", QString());
    EXPECT_EQ(exporter->absPathToRelPath(root + "/media/a.png"), "media/a.png");
    EXPECT_EQ(exporter->absPathToRelPath(QFileInfo(root).absolutePath() + "/b.png"), "../b.png");
    writeBytes(*exporter, "a", "a");
    // Closing early completes the archive while exporters still share it.
    saver->close();

    ZipFileLoader loader;
    loader.setZipPath(mFile);
    XklReadBoxesHandler handler;
    // The importer takes its base folder from the archive path set on the loader, so setZipPath
    // has to come first.
    const XklImporter importer(handler, loader, mIds, "0/");
    EXPECT_EQ(importer.relPathToAbsPath("media/a.png"), root + "/media/a.png");
}

TEST_F(XklContextTest, SetPathReplacesExistingFileAndReportsUnwritablePath)
{
    ASSERT_TRUE(writeFileBytes(mFile, "an older file that is no archive"));
    {
        XklZipFileSaver saver;
        saver.setPath(mFile);
        saver.getZipSaver().processText(
            "mimetype", [](QTextStream& s) { s << "application/kelo"; }, false);
        saver.close();
    }
    const auto entries = localEntries(fileBytes(mFile));
    // A single entry shows that the old bytes were replaced and not added to.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, "mimetype");

    // A regular file stands where the path needs a folder, so opening must fail. The second
    // message is the cause, whose text is not compared.
    const QString bad = mFile + "/inside.xkl";
    XklZipFileSaver saver;
    const auto chain = chainOf([&] { saver.setPath(bad); });
    ASSERT_GE(chain.size(), 2);
    EXPECT_EQ(chain[0], "Could not open file for writing '" + bad + "'.");
}

TEST_F(XklContextTest, FailingAssetKeepsPreviousProject)
{
    {
        XklZipFileSaver saver;
        saver.setPath(mFile);
        saver.getZipSaver().processText(
            "mimetype", [](QTextStream& s) { s << "application/kelo"; }, false);
        saver.close();
    }
    const QByteArray before = fileBytes(mFile);
    QStringList chain;
    {
        // The inner scope destroys exporter and saver, without a close, before the folder is
        // checked. Only then can the directory listing show whether a temporary file was left
        // behind.
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(mFile);
        QDomDocument doc;
        const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, mIds, "1/", "");
        chain = chainOf([&] {
            exporter->withAssetsPath("0/")->processAsset(
                "surface",
                [](QIODevice* dst) {
                    // Some bytes go in before the throw so that a half-written entry exists when
                    // the save breaks off.
                    dst->write("partial");
                    RuntimeThrow("Tile data missing");
                },
                true);
        });
    }
    EXPECT_EQ(chain,
              QStringList({"Could not write 1/assets/0/surface to " + mFile, "Tile data missing"}));
    EXPECT_EQ(fileBytes(mFile), before);
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"project.xkl"}));
}

TEST(XklReadBoxesHandlerTest, DoneTasksRunInOrderWhenHandlerGoes)
{
    kelotest::clearShownMessages();
    const auto boxA = SelfRef::sCreate<TestBox>();
    const auto boxB = SelfRef::sCreate<TestBox>();
    BoundingBox* const a = boxA.get();
    BoundingBox* const b = boxB.get();
    // Declared outside the handler's scope because the tasks write to it while the handler is
    // being destroyed.
    QList<QString> log;
    {
        XklReadBoxesHandler handler;
        handler.addReadBox(4, a);
        // Id 9 is registered twice and the later box wins, as the first task checks.
        handler.addReadBox(9, a);
        handler.addReadBox(9, b);
        handler.addXklImporterDoneTask([&](const XklReadBoxesHandler& h) {
            log << QString("first %1 %2")
                       .arg(h.getBoxByReadId(4) == a)
                       .arg(h.getBoxByReadId(9) == b);
        });
        handler.addXklImporterDoneTask([&](const XklReadBoxesHandler& h) {
            log << QString("unknown %1").arg(h.getBoxByReadId(5) == nullptr);
        });
        // A throwing task is shown as a message and does not stop the tasks after it.
        handler.addXklImporterDoneTask(
            [&](const XklReadBoxesHandler&) { RuntimeThrow("Link target broken"); });
        handler.addXklImporterDoneTask([&](const XklReadBoxesHandler&) { log << "last"; });
        // Boxes registered after the tasks are still found by them.
        handler.addReadBox(12, b);
        handler.addXklImporterDoneTask([&](const XklReadBoxesHandler& h) {
            log << QString("late %1").arg(h.getBoxByReadId(12) == b);
        });
        // Nothing may run while the handler lives; closing the scope sets off the tasks.
        EXPECT_TRUE(log.isEmpty());
    }
    EXPECT_EQ(log, QList<QString>({"first 1 1", "unknown 1", "last", "late 1"}));
    ASSERT_EQ(kelotest::shownMessages().size(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Link target broken"));
}
