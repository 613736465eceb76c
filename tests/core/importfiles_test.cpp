/*
 * Checks how files enter a scene by import, by drop and by link. Factories for the media kinds are
 * replaced with ones that note the kind and file name in a list and return a plain test object, so
 * no real media is decoded. A path goes through Actions to a factory or to the SVG importer, and
 * the object that comes back is placed in the scene. Problems surface either as an exception or as
 * a shown message, depending on the call. The factories and the messages outlive a single test, so
 * the fixture restores the first and clears the second.
 */
#include "Timeline/durationrectangle.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "importhandler.h"
#include "mediafactories.h"

#include "core/Boxes/testbox.h"
#include "signalcounter.h"
#include "support/kelotest.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// An object of a box list that is not a box, as sounds are.
class TestSound : public kBoxOrSound
{
public:
    TestSound() : kBoxOrSound("sound") {}
};

class SvgImporter : public kImporter
{
public:
    // The comparison is case-sensitive, so "SVG" in capitals is not supported; one of the tests
    // relies on this.
    bool supports(const QFileInfo& info) const override { return info.suffix() == "svg"; }
    qsptr<kBoxOrSound> import(const QFileInfo&, Canvas*) const override
    {
        return SelfRef::sCreate<TestBox>("svg");
    }
};

// The range starts at relative frame 0, so after an import its absolute start equals the frame
// that was asked for.
qsptr<kBoxOrSound> withRangeFromZero(const qsptr<kBoxOrSound>& obj)
{
    obj->createDurationRectangle();
    obj->getDurationRectangle()->setMinRelFrame(0);
    return obj;
}

// A shown, active scene; media files become test boxes named after their
// kind, each with a visibility range starting at frame 0.
class ImportFiles : public ::testing::Test
{
protected:
    ImportFiles()
    {
        scene = document.createNewScene();
        document.addVisibleScene(scene);
        document.setActiveScene(scene);
        importers.addImporter(std::make_shared<SvgImporter>());
        using Kind = MediaFactories::Kind;
        for (const auto& [kind, name] : {std::pair{Kind::image, "image"},
                                         {Kind::imageSequence, "sequence"},
                                         {Kind::video, "video"},
                                         {Kind::svgLink, "svglink"}}) {
            // The name is copied into the lambda, which is called long after the loop variable is
            // gone. It also holds this fixture, so it must not stay installed beyond the test.
            install(kind, [this, name = QString(name)](const QString& path) {
                // Noted before the possible failure, so an attempt that throws is listed too.
                made << name + ":" + QFileInfo(path).fileName();
                if (failing == name)
                    RuntimeThrow("cannot decode");
                return withRangeFromZero(SelfRef::sCreate<TestBox>(name));
            });
        }
        install(Kind::sound, [this](const QString& path) {
            made << "sound:" + QFileInfo(path).fileName();
            return withRangeFromZero(SelfRef::sCreate<TestSound>());
        });
        // Messages left by an earlier test would otherwise spoil the counts.
        kelotest::clearShownMessages();
        mDir = kelotest::homeDir() + "/import";
        QDir().mkpath(mDir);
    }
    ~ImportFiles() override
    {
        // Puts the earlier factories back, since the ones installed here point at this object.
        // Each kind was replaced once, so the order does not matter.
        for (const auto& [kind, factory] : mOldFactories)
            MediaFactories::install(kind, factory);
        QDir(mDir).removeRecursively();
    }

    void install(MediaFactories::Kind kind, const MediaFactories::Factory& factory)
    {
        // Installing returns the factory it replaces, which is kept for the destructor.
        mOldFactories.emplace_back(kind, MediaFactories::install(kind, factory));
    }

    // Creates an empty file. That is enough, because the test factories look only at the name.
    QString file(const QString& name)
    {
        const QString path = mDir + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QString missing(int i) const { return mDir + "/missing" + QString::number(i) + ".png"; }

    // The event keeps a pointer to the data, so the caller must hold the data for as long as the
    // event is used.
    std::unique_ptr<QDropEvent> dropOf(const QStringList& paths, QMimeData& data) const
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        auto event = std::make_unique<QDropEvent>(QPointF(5, 5), Qt::CopyAction, &data,
                                                  Qt::LeftButton, Qt::NoModifier);
        // Starts the event as not accepted, so an accepted one later can only be the work of the
        // handler.
        event->ignore();
        return event;
    }

    Document document;
    // Built on the document and therefore declared after it.
    Actions actions{document};
    ImportHandler importers;
    Canvas* scene = nullptr;
    QStringList made;
    QString failing;

private:
    QString mDir;
    std::vector<std::pair<MediaFactories::Kind, MediaFactories::Factory>> mOldFactories;
};

TEST_F(ImportFiles, KindOfPathChoosesTheObjectWhateverTheCase)
{
    // A folder rather than a file: its path is expected to go to the image sequence factory.
    QDir().mkpath(kelotest::homeDir() + "/import/frames");
    const struct
    {
        QString name;
        QString made;
    } cases[] = {
        {"a.PNG", "image:a.PNG"},
        {"b.Mp3", "sound:b.Mp3"},
        {"c.MKV", "video:c.MKV"},
        {"d.gif", "video:d.gif"},
        {"frames", "sequence:frames"},
        {"e.svg", ""},
        {"f.SVG", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Both records are emptied for each row, as all rows share one scene and one fixture.
        made.clear();
        kelotest::clearShownMessages();
        const QString path =
            c.name == "frames" ? kelotest::homeDir() + "/import/frames" : file(c.name);
        kBoxOrSound* const obj = actions.importFile(path);
        // An empty expectation means that no factory ran. For "e.svg" the object comes from the
        // importer, which adds nothing to the list.
        EXPECT_EQ(made, c.made.isEmpty() ? QStringList() : QStringList{c.made});
        if (c.name == "f.SVG") {
            // no importer supports the capital suffix: reported, nothing added
            EXPECT_EQ(obj, nullptr);
            ASSERT_EQ(kelotest::shownMessages().count(), 1);
            EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Unsupported file format"));
            continue;
        }
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->getParentGroup(), scene);
        // A new object goes to the front of the list, ahead of those from earlier rows.
        EXPECT_EQ(scene->getContained().first().get(), obj);
        EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    }
}

TEST_F(ImportFiles, ObjectStartsAtTheFrameAndBoxSitsAtThePosition)
{
    const QString image = file("a.png");
    // The last argument is the frame. The object's range began at 0 and is moved to begin at 10.
    const auto box = actions.importFile(image, scene, 0, QPointF(100, 50), 10)->toBoundingBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getDurationRectangle()->getMinAbsFrame(), 10);
    EXPECT_EQ(box->getAbsolutePos(), QPointF(100, 50));
    EXPECT_TRUE(box->isCenterPivotPlanned());

    // A sound is not a box and has no place on the canvas; it is imported all the same when a
    // position is given.
    const auto sound = actions.importFile(file("b.wav"), scene, 0, QPointF(100, 50), 0);
    EXPECT_EQ(sound->getDurationRectangle()->getMinAbsFrame(), 0);
}

TEST_F(ImportFiles, OneUndoTakesTheImportBack)
{
    const auto sound = actions.importFile(file("b.wav"), scene, 0, QPointF(), 10);
    ASSERT_TRUE(sound);
    EXPECT_EQ(scene->getContained().count(), 1);
    // Adding the object and moving it in time form one undo step under this name, so a single undo
    // empties the scene.
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Import File");
    scene->undo();
    EXPECT_TRUE(scene->getContained().isEmpty());
}

TEST_F(ImportFiles, MissingPathFailsBeforeAnythingAndEndsNoAction)
{
    // Counts the update requests of the scene from here on, which shows whether an action was
    // ended.
    const auto updates = countOf(scene, &Canvas::requestUpdate);
    // This longer form of the call throws to its caller instead of showing a message.
    const std::string failure =
        kelotest::failureOf([&]() { actions.importFile(missing(0), scene, 0, QPointF(), 0); });
    EXPECT_NE(failure.find("File " + missing(0).toStdString() + " does not exit."),
              std::string::npos);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(*updates, 0);
    // A stack left blocked would swallow the undo steps of later edits.
    EXPECT_FALSE(scene->getUndoRedoStack()->blocked());
}

TEST_F(ImportFiles, FailingImageIsReportedAndTheActionStillEnds)
{
    failing = "image";
    const auto updates = countOf(scene, &Canvas::requestUpdate);
    // The file exists, so the failure comes from the factory. The short form turns it into one
    // shown message and a null result.
    EXPECT_EQ(actions.importFile(file("a.png")), nullptr);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(scene->getContained().isEmpty());
    // Unlike with a missing path, the action had already begun, so it must still end with one
    // update and an unblocked stack.
    EXPECT_EQ(*updates, 1);
    EXPECT_FALSE(scene->getUndoRedoStack()->blocked());
}

TEST_F(ImportFiles, WithoutActiveSceneNothingHappens)
{
    // The scene still exists and is shown, but with none active there is no target for import,
    // link or drop. All three return null without a message.
    document.setActiveScene(nullptr);
    const QString image = file("a.png");
    EXPECT_EQ(actions.importFile(image), nullptr);
    EXPECT_EQ(actions.linkFile(file("a.svg")), nullptr);
    QMimeData data;
    const auto drop = dropOf({image}, data);
    EXPECT_EQ(actions.handleDropEvent(drop.get(), QPointF(), 0), nullptr);
    EXPECT_FALSE(drop->isAccepted());
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(ImportFiles, DropImportsTheFirstFileThatImports)
{
    QMimeData data;
    // The missing file is reported and passed over, "a.png" succeeds, and the two files after it
    // are never tried.
    const auto drop = dropOf({missing(0), file("a.png"), file("b.png"), file("c.png")}, data);
    kBoxOrSound* const obj = actions.handleDropEvent(drop.get(), QPointF(7, 8), 3);
    EXPECT_TRUE(drop->isAccepted());
    EXPECT_EQ(made, QStringList{"image:a.png"});
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->toBoundingBox()->getAbsolutePos(), QPointF(7, 8));
    EXPECT_EQ(obj->getDurationRectangle()->getMinAbsFrame(), 3);
    // The one message belongs to the missing file; a success shows none.
    EXPECT_EQ(kelotest::shownMessages().count(), 1);

    QMimeData text;
    // Data without file addresses is left unaccepted.
    text.setText("not a file");
    QDropEvent noUrls(QPointF(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    noUrls.ignore();
    EXPECT_EQ(actions.handleDropEvent(&noUrls, QPointF(), 0), nullptr);
    EXPECT_FALSE(noUrls.isAccepted());
}

TEST_F(ImportFiles, DropOfFortyMissingFilesReportsThirtyTwo)
{
    QStringList paths;
    for (int i = 0; i < 40; i++)
        paths << missing(i);
    QMimeData data;
    const auto drop = dropOf(paths, data);
    EXPECT_EQ(actions.handleDropEvent(drop.get(), QPointF(), 0), nullptr);
    // Reporting stops after 32 failures. Counting from 0, the last one shown is number 31, and the
    // remaining eight stay silent.
    ASSERT_EQ(kelotest::shownMessages().count(), 32);
    EXPECT_TRUE(kelotest::shownMessages().last().text.contains("missing31.png"));
}

TEST_F(ImportFiles, LinkTakesExactSuffixesOntoTheCurrentGroup)
{
    // Linking sends an SVG file to the link factory, not to the importer that import uses, while
    // "b.ora" goes to the image factory.
    const auto svg = actions.linkFile(file("a.svg"));
    const auto ora = actions.linkFile(file("b.ora"));
    EXPECT_EQ(made, (QStringList{"svglink:a.svg", "image:b.ora"}));
    ASSERT_EQ(scene->getContained().count(), 2);
    // The later link is in front, as with imports.
    EXPECT_EQ(scene->getContained().first().get(), ora);
    EXPECT_EQ(scene->getContained().last().get(), svg);

    const QString capital = file("c.SVG");
    // A capital suffix is refused here with an exception that carries the whole path.
    EXPECT_NE(kelotest::failureOf([&]() {
                  actions.linkFile(capital);
              }).find("Cannot link file format " + capital.toStdString()),
              std::string::npos);
    // The refused link must leave the two earlier objects as they were.
    EXPECT_EQ(scene->getContained().count(), 2);
}

} // namespace
