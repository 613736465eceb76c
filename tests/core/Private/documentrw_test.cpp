/*
 * Checks that scenes, settings, gradients and colour bookmarks survive writing and reading, and
 * that damaged input is refused without touching an open document. projectBytes and readProject
 * mirror each other: scene count and settings, a checkpoint, then the document section, so a
 * change to one order needs the same change in the other. fillDocument supplies the content for
 * the round trips and for the good data the damage tests spoil. The sections of older versions are
 * put together by sectionOfVersion and writeOldSceneRecord. The DamagedProject tests run their
 * cases in turn against one document and compare it after each.
 */
#include "Animators/sceneboundgradient.h"
#include "canvas.h"
#include "colorsetting.h"
#include "document.h"
#include "zipfileloader.h"
#include "zipfilesaver.h"

#include "core/ziptestutils.h"
#include "support/boxrecords.h"
#include "support/kelotest.h"
#include "support/projectfile.h"
#include "support/scenesettings.h"
#include "support/streams.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// projectBytes writes only the current layout, so readProject takes this version unless told
// otherwise.
constexpr int kCurrent = FileFooter::sCurrentVersion;

// What the project file's top level puts around the document section from
// version 20 on: the scene count and each scene's settings first.
QByteArray projectBytes(const Document& document)
{
    return kelotest::written([&document](kWriteStream& dst) {
        dst << int(document.getScenes().count());
        for (const auto& scene : document.getScenes())
            scene->writeSettings(dst);
        // Pairs with the readCheckpoint call in readProject. A checkpoint records its own position
        // in the stream, so a reader that took too many or too few bytes of settings is stopped
        // here and not inside the section.
        dst.writeCheckpoint();
        document.writeScenes(dst);
    });
}

void readProject(Document& document, const QByteArray& bytes, int version = kCurrent)
{
    kelotest::readFrom(bytes, version, [&document](kReadStream& src) {
        // Covers all that follows, because scenes are added to the document while the bytes are
        // still being read. A throw skips commit(), and the damage tests expect the added scenes
        // to be gone afterwards.
        DocumentReadGuard guard(document, &src);
        const int count = src.readCount(kelotest::kSceneSettingsSize, "scene");
        for (int i = 0; i < count; i++)
            document.createNewScene()->readSettings(src);
        src.readCheckpoint("Error reading scene settings");
        // The scenes must exist by now: in this version the section fills scenes already made and
        // does not carry their settings.
        document.readScenes(src);
        guard.commit();
    });
}

// Two scenes, the first with two gradients, and two bookmarks, one translucent.
void fillDocument(Document& document)
{
    // The two scenes differ in size, frame range, fps, clipping, current frame and gradient count
    // (2 and 0), so records read in the wrong order or into the wrong scene show up in
    // expectSameDocument.
    Canvas* const first = document.createNewScene();
    first->setCanvasSize(640, 360);
    first->setFrameRange({0, 48});
    first->createNewGradient();
    first->createNewGradient();
    Canvas* const second = document.createNewScene();
    second->setFps(30);
    second->setClipToCanvas(true);
    second->anim_setAbsFrame(7);
    document.addBookmarkColor(QColor(10, 20, 30, 128));
    document.addBookmarkColor(Qt::red);
}

void expectSameDocument(const Document& read, const Document& written)
{
    // The loop indexes both lists by the same i, so the counts have to match first. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(read.getScenes().count(), written.getScenes().count());
    for (int i = 0; i < read.getScenes().count(); i++) {
        const Canvas& a = *read.getScenes().at(i);
        const Canvas& b = *written.getScenes().at(i);
        kelotest::expectSameSceneSettings(a, b, i);
        EXPECT_EQ(a.getGradients().count(), b.getGradients().count()) << i;
    }
    EXPECT_EQ(read.getColorBookmarks(), written.getColorBookmarks());
}

TEST(DocumentRecords, BinaryRoundTripKeepsScenesAndTranslucentBookmarks)
{
    Document written;
    fillDocument(written);
    const auto bytes = projectBytes(written);
    Document read;
    readProject(read, bytes);
    expectSameDocument(read, written);
}

TEST(DocumentRecords, DocumentXmlRoundTripKeepsSettingsAndBookmarkAlpha)
{
    Document written;
    fillDocument(written);
    written.getScenes().at(0)->setResolution(0.25);
    written.getScenes().at(1)->prp_setName("Second");
    QDomDocument doc;
    written.writeDoxumentXKL(doc);
    // Elements come in document order, which is the order fillDocument added the bookmarks: the
    // translucent one with alpha 128 first, then opaque red.
    const auto colors = doc.elementsByTagName("Color");
    ASSERT_EQ(colors.count(), 2);
    EXPECT_EQ(colors.at(0).toElement().attribute("alpha"), "128");
    // opaque colours are written as before
    EXPECT_FALSE(colors.at(1).toElement().hasAttribute("alpha"));

    Document read;
    QList<Canvas*> scenes;
    // Adds the scenes to the document and lists them in scenes in file order, so index 0 is the
    // one written with resolution 0.25 and index 1 the one named "Second".
    read.readDocumentXKL(doc, scenes);
    ASSERT_EQ(scenes.count(), 2);
    EXPECT_EQ(scenes.at(0)->getResolution(), 0.25);
    EXPECT_EQ(scenes.at(1)->prp_getName(), "Second");
    // gradients live in the scene folders, not in the document
    EXPECT_EQ(scenes.at(0)->getGradients().count(), 0);
    EXPECT_EQ(read.getColorBookmarks(), written.getColorBookmarks());
}

// An untouched scene's record as files of versions 18 and 19 hold it: the scene's
// gradients (no stops each), its properties, no boxes, then its settings.
void writeOldSceneRecord(kWriteStream& dst, int version, const Canvas& scene)
{
    dst << int(scene.getGradients().count());
    // Two ints for each gradient: its index, then a stop count of 0. A scene with one gradient
    // gives 1, 0, 0 in all, counting the int above.
    for (int i = 0; i < scene.getGradients().count(); i++)
        dst << i << 0;
    // records writes to the same stream as dst, so its calls and the direct writes below
    // interleave in exactly the order of the record. Moving one shifts every byte after it.
    kelotest::UntouchedRecords records(dst, version);
    records.boundingBoxChildren();
    records.pathEffectLists();
    // the background colour: red, green, blue and alpha, then its model
    for (const double value : {0.3, 0.3, 0.3, 1.})
        records.number(value);
    const ColorMode model = ColorMode::rgb;
    dst.write(&model, sizeof(model));
    records.state();
    records.boxFlagsAndName(scene.prp_getName());
    records.state();
    // write id and blend mode, then the empty box list after its checkpoint
    dst << -1 << qint32(kBlendMode::kSrcOver);
    dst.writeCheckpoint();
    dst << 0;
    // Only the settings carry the canvas size here, so the widths the version test looks for in
    // versions 18 and 19 come from this call.
    scene.writeSettings(dst);
}

// The scene records of a file of the given version, written as that version did.
QByteArray sectionOfVersion(int version, const QList<qsptr<Canvas>>& scenes)
{
    // A separate document holding one bookmark, so the section has a bookmark list without any
    // scenes of its own. The version test counts on exactly one.
    Document bookmarks;
    bookmarks.addBookmarkColor(Qt::green);
    return kelotest::written([&](kWriteStream& dst) {
        // The conditions overlap: version 1 has the gradient list alone, version 5 has bookmarks
        // and then the gradient list, and version 6 and later have bookmarks alone. Each part that
        // is present ends in its own checkpoint.
        if (version > 1) {
            bookmarks.writeBookmarked(dst);
            dst.writeCheckpoint();
        }
        if (version <= 5) {
            // a document gradient list, dropped when read
            dst << 1;
            SelfRef::sCreate<SceneBoundGradient>(nullptr)->write(0, dst);
            dst.writeCheckpoint();
        }
        dst << int(scenes.count());
        for (const auto& scene : scenes) {
            // The current writer no longer produces the record of versions 18 and 19, so that one
            // is built by hand. The other branch is right for the current version only; the cases
            // for versions 1, 5 and 6 pass no scenes and never reach it.
            if (version == 18 || version == 19)
                writeOldSceneRecord(dst, version, *scene);
            else
                scene->writeBoundingBox(dst);
            dst.writeCheckpoint();
        }
    });
}

TEST(DocumentRecords, ReadsTheSectionOfEachVersion)
{
    struct Case
    {
        int version;
        bool bookmarks;
        // older box records differ; only these versions list scenes here
        bool scenes;
        // from 19 on the top level makes the scenes the section fills
        bool madeBefore;
        // up to 19 a scene's settings end its record
        bool settings;
    };
    // The versions sit on both sides of each change in layout: 1 and 5 for the bookmarks, 5 and 6
    // for the gradient list, 18 and 19 for who makes the scenes, 19 and the current one for where
    // the settings are.
    const Case cases[] = {{1, false, false, false, false}, {5, true, false, false, false},
                          {6, true, false, false, false},  {18, true, true, false, true},
                          {19, true, true, true, true},    {kCurrent, true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        QList<qsptr<Canvas>> sources;
        // The widths differ from each other and from the default 1920, so the checks below can
        // tell which record a scene took, or that it took no settings at all.
        for (const int width : {300, 400}) {
            sources << SelfRef::sCreate<Canvas>();
            sources.last()->setCanvasSize(width, 200);
            sources.last()->createNewGradient();
        }
        const auto bytes = sectionOfVersion(c.version, c.scenes ? sources : QList<qsptr<Canvas>>());
        Document document;
        // A scene that was there before the read. It must stay first and keep its defaults, which
        // shows that the records go to the scenes after it.
        Canvas* const kept = document.createNewScene();
        if (c.madeBefore) {
            document.createNewScene();
            document.createNewScene();
        }
        kelotest::readFrom(bytes, c.version, [&document](kReadStream& src) {
            document.readScenes(src);
            // Leftover bytes would mean that the reader skipped a part this version has, even if
            // the scenes happen to look right.
            EXPECT_TRUE(src.device()->atEnd());
        });
        const auto& scenes = document.getScenes();
        // Three in every case with scenes: kept plus two, which are made above for version 19 and
        // the current one, and by readScenes itself for version 18.
        ASSERT_EQ(scenes.count(), c.scenes ? 3 : 1);
        EXPECT_EQ(scenes.at(0).get(), kept);
        EXPECT_EQ(scenes.at(0)->getCanvasWidth(), 1920);
        EXPECT_EQ(scenes.at(0)->getGradients().count(), 0);
        if (c.scenes) {
            // the last scenes take the records in order
            for (const int i : {1, 2}) {
                EXPECT_EQ(scenes.at(i)->getGradients().count(), 1) << i;
                // For versions 18 and 19 scene 1 gets 300 and scene 2 gets 400. In the current
                // version the settings lie outside the section, so both keep 1920 although their
                // sources were 300 and 400 wide.
                const int width = c.settings ? sources.at(i - 1)->getCanvasWidth() : 1920;
                EXPECT_EQ(scenes.at(i)->getCanvasWidth(), width) << i;
            }
        }
        EXPECT_EQ(document.getColorBookmarks().count(), c.bookmarks ? 1 : 0);
    }
}

// A document with a shown, active scene and a bookmark, that a failed read
// must leave as it is.
class DamagedProject : public ::testing::Test
{
protected:
    DamagedProject()
    {
        active = document.createNewScene();
        document.setActiveScene(active);
        document.addBookmarkColor(Qt::blue);
    }
    // Compares the scene by address, so an equal scene put in place of the old one fails too. The
    // fixture is built once per test, not per case, so a change that one case lets through also
    // shows in the cases after it.
    void expectUnchanged()
    {
        ASSERT_EQ(document.getScenes().count(), 1);
        EXPECT_EQ(document.getScenes().at(0).get(), active);
        EXPECT_EQ(document.getActiveScene(), active);
        EXPECT_EQ(document.getColorBookmarks(), (QList<QColor>{Qt::blue}));
    }

    Document document;
    Canvas* active = nullptr;
};

TEST_F(DamagedProject, BinaryDamageFailsWithItsMessageAndChangesNothing)
{
    Document written;
    fillDocument(written);
    const auto good = projectBytes(written);
    // the offsets of the section's parts in good
    const int settingsEnd = 4 + 2 * kelotest::kSceneSettingsSize + 8;
    // Counted from settingsEnd to just past the bookmarks' checkpoint, whose 8 bytes are the last
    // ones included. So bookmarksEnd - 8 is where that checkpoint starts, and bookmarksEnd is
    // where the section's scene count starts. A change to the settings or bookmark layout must be
    // followed here, or the cases damage other bytes than they name.
    const int bookmarksEnd = settingsEnd + 4 + 2 * int(sizeof(QColor)) + 4 + 8;
    struct Case
    {
        const char* name;
        std::function<QByteArray()> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"cut in the settings", [&]() { return good.left(30); }, ""},
        {"cut at the bookmarks checkpoint", [&]() { return good.left(bookmarksEnd - 8); },
         "Unexpected end of data"},
        {"cut in a scene record", [&]() { return good.left(bookmarksEnd + 10); }, ""},
        {"cut before the last checkpoint", [&]() { return good.left(good.size() - 8); },
         "Unexpected end of data"},
        {"altered checkpoint",
         [&]() {
             QByteArray bytes = good;
             // The stored position is now off by one from the place where it stands, while the
             // length of the data and everything else stay the same.
             bytes[bookmarksEnd - 8] = bytes[bookmarksEnd - 8] + 1;
             return bytes;
         },
         "Error reading bookmarks"},
        {"scene count too large",
         [&]() {
             QByteArray bytes = good;
             // Overwrites the low byte of the count, turning 2 into 4. The document holds three
             // scenes at this point, its own and the two readProject has made, so there are not
             // enough for four records.
             bytes[bookmarksEnd] = 4;
             return bytes;
         },
         "Invalid scene count 4"},
        {"fps 0",
         [&]() {
             QByteArray bytes = good;
             // Skips the 4-byte scene count and the first 13 bytes of the first scene's settings,
             // then clears the 8 bytes of its fps, which read as 0.0.
             std::fill(bytes.begin() + 4 + 13, bytes.begin() + 4 + 21, 0);
             return bytes;
         },
         "Invalid scene fps 0"},
    };
    for (const auto& c : cases) {
        const auto failure = kelotest::failureOf([&]() { readProject(document, c.bytes()); });
        // Needed for the cases with an empty message: find("") succeeds at position 0 in any
        // string, so the next check alone would pass even if nothing had failed.
        EXPECT_FALSE(failure.empty()) << c.name;
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.name << ": " << failure;
        expectUnchanged();
    }
}

TEST_F(DamagedProject, DocumentXmlDamageFailsWithItsMessageAndChangesNothing)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // The third case puts a bookmark and a valid scene before the bad frame range, so the failure
    // comes after usable content, and expectUnchanged shows that neither the red bookmark nor the
    // first scene stayed behind. The fourth leaves out resolution, so nothing follows "Invalid
    // value " in the message.
    const Case cases[] = {
        {"", "No format version specified"},
        {"<Document><ColorBookmarks><Color name=\"#ff0000\"/></ColorBookmarks></Document>",
         "No format version specified"},
        {"<Document format-version=\"0\"><ColorBookmarks><Color name=\"#ff0000\"/>"
         "</ColorBookmarks><Scenes><Scene resolution=\"0.5\" frame=\"0\" width=\"10\" "
         "height=\"10\" fps=\"24\"/><Scene resolution=\"0.5\" frame=\"0\" width=\"10\" "
         "height=\"10\" fps=\"24\" frameRange=\"0 5 9\"/></Scenes></Document>",
         "Invalid frame range 0 5 9"},
        {"<Document format-version=\"0\"><Scenes><Scene frame=\"0\" width=\"10\" height=\"10\" "
         "fps=\"24\"/></Scenes></Document>",
         "Invalid value "},
        {"<Document format-version=\"0\"><Scenes><Scene resolution=\"0.5\" frame=\"0\" "
         "width=\"10\" height=\"10\" fps=\"0\"/></Scenes></Document>",
         "Invalid scene fps 0"},
    };
    for (const auto& c : cases) {
        QDomDocument doc;
        // The empty string does not parse and leaves doc without a root element, which is the
        // first case's input.
        doc.setContent(QString(c.xml));
        QList<Canvas*> scenes;
        const auto failure = kelotest::failureOf([&]() { document.readDocumentXKL(doc, scenes); });
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.xml << ": " << failure;
        expectUnchanged();
    }
}

// Writes the archive at path anew, its entries in order, with entry holding text.
void replaceEntry(const QString& path, const QString& entry, const QByteArray& text)
{
    // All entries are held in memory because the archive is rewritten under its own path. The
    // inner block ends the loader before the saver starts on the same file.
    QList<QPair<QString, QByteArray>> entries;
    {
        ZipFileLoader loader;
        loader.setZipPath(path);
        for (const auto& local : ziptest::localEntries(ziptest::fileBytes(path))) {
            // Starts out as the replacement and is overwritten with the stored bytes for every
            // entry but the named one. If no entry has that name, all contents are written back as
            // they were.
            QByteArray bytes = text;
            if (local.name != entry)
                loader.process(local.name, [&bytes](QIODevice* src) { bytes = src->readAll(); });
            entries.append({local.name, bytes});
        }
    }
    ZipFileSaver saver;
    saver.setZipPath(path);
    for (const auto& written : entries) {
        const QByteArray& bytes = written.second;
        saver.process(
            written.first, [&bytes](QIODevice* dst) { dst->write(bytes); }, true);
    }
    saver.close();
}

TEST_F(DamagedProject, ArchiveDamageFailsWithItsMessageAndChangesNothing)
{
    Document written;
    fillDocument(written);
    QTemporaryDir dir;
    const QString path = dir.filePath("project.xkl");
    struct Case
    {
        const char* entry;
        const char* text;
        const char* message;
    };
    // The broken gradients.xml sits in a scene's folder beside an intact document.xml, so those
    // cases fail outside the document record. The width 16385 is one past the limit of 16384.
    const Case cases[] = {
        {"scenes/0/gradients.xml", "<Gradients><Gradient id=\"0\">", "Invalid XML at line "},
        {"scenes/0/gradients.xml", "<Gradients><Gradient id=\"first\"/></Gradients>",
         "Invalid value first"},
        {"document.xml", "<Document/>", "No format version specified"},
        {"document.xml", "<Document format-version=\"0\">", "Invalid XML at line "},
        {"document.xml",
         "<Document format-version=\"0\"><Scenes><Scene resolution=\"1\" frame=\"0\" "
         "width=\"16385\" height=\"10\" fps=\"24\"/></Scenes></Document>",
         "Invalid scene width 16385 (1 to 16384)"},
        {"document.xml",
         "<Document format-version=\"0\"><Scenes><Scene resolution=\"1\" frame=\"0\" "
         "width=\"10\" height=\"10\" fps=\"24\" frameRange=\"5\"/></Scenes></Document>",
         "Invalid frame range 5"},
    };
    for (const auto& c : cases) {
        // Saved afresh for each case, so the archive holds one damaged entry and not those of
        // earlier cases as well.
        kelotest::saveXkl(written, path);
        replaceEntry(path, c.entry, c.text);
        const auto failure = kelotest::failureChainOf([&]() { kelotest::loadXkl(document, path); });
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.text << ": " << failure;
        expectUnchanged();
    }
}

TEST(DocumentRecords, SceneElementsReadTheirAttributesLeniently)
{
    QDomDocument doc;
    // The version attribute has to be present but need not be a number, unlike in the damage cases
    // that lack it. The second scene has no frameRange, to show the default.
    doc.setContent(QString("<Document format-version=\"x\"><ColorBookmarks><Color/>"
                           "<Color name=\"#ff0000\"/></ColorBookmarks><Scenes>"
                           "<Scene resolution=\"1\" frame=\"3\" width=\"10\" height=\"20\" "
                           "fps=\"25\" clip=\"True\" frameRange=\"  2   9 \"/>"
                           "<Scene resolution=\"1\" frame=\"0\" width=\"10\" height=\"20\" "
                           "fps=\"25\" clip=\"true\"/></Scenes></Document>"));
    Document document;
    QList<Canvas*> scenes;
    document.readDocumentXKL(doc, scenes);
    ASSERT_EQ(scenes.count(), 2);
    // Extra spaces around the two numbers are ignored, whereas one number or three are refused in
    // the damage tests.
    EXPECT_EQ(scenes.at(0)->getFrameRange(), (iValueRange{2, 9}));
    // Only the exact text "true" turns clipping on; "True" reads as false without an error.
    EXPECT_FALSE(scenes.at(0)->getClipToCanvas());
    EXPECT_EQ(scenes.at(0)->getCurrentFrame(), 3);
    EXPECT_EQ(scenes.at(1)->getFrameRange(), (iValueRange{0, 200}));
    EXPECT_TRUE(scenes.at(1)->getClipToCanvas());
    // The Color element without a name is passed over, leaving the red one alone.
    EXPECT_EQ(document.getColorBookmarks(), (QList<QColor>{QColor(Qt::red)}));
}

} // namespace
