/*
 * Drives the window's file handling from end to end: saving, reopening, closing with unsaved
 * changes, backups, the recent list, and imports. The tests work on real files in a temporary
 * folder, while hooks stand in for the user at file dialogs and questions. A test sets the answer
 * or the chosen file, calls the window, and then reads the document, the layouts, the title and
 * the recorded messages. The hooks capture the fixture object, so they are set after the base
 * class has built its window and taken out again in TearDown.
 */
#include "mainwindowfixture.h"

#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "GUI/layouthandler.h"
#include "Ora/creatorora.h"
#include "Private/ksettings.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/projectfileio.h"
#include "canvas.h"
#include "document.h"
#include "importhandler.h"
#include "kdialogs.h"
#include "modalhooks.h"
#include "support/kelotest.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtEndian>

using kelotest::MainWindowTest;

namespace {

// A two-scene project with a rectangle, a custom layout "Mine" made current, saved or not,
// in a folder of its own; file dialogs and questions answer as a case sets them.
class WindowFiles : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base SetUp installs a question hook of its own that answers 0, so it has to run
        // before the hook below replaces it.
        MainWindowTest::SetUp();
        kelotest::clearShownMessages();
        // The hook takes the place of running the dialog. An empty chosen path counts as the user
        // cancelling; otherwise the path is selected and accepted. The previous hook is kept for
        // TearDown.
        mOldExec = kDialogs::sSetExecHook([this](QFileDialog& dialog) {
            dialogs++;
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            dialog.selectFile(chosen);
            return int(QDialog::Accepted);
        });
        ModalHooks::sSetQuestionHook(
            [this](QWidget*, const QString&, const QString& text, const QStringList&, int) {
                // Questions are recorded before the answer is given, so a test can check both the
                // wording and how many were asked.
                questions << text;
                return answer;
            });
    }
    void TearDown() override
    {
        // The dialog hook is put back here, while the question hook is cleared by the base
        // TearDown after the window is gone. Both capture this object and must not outlive it.
        kDialogs::sSetExecHook(mOldExec);
        MainWindowTest::TearDown();
    }

    QString path(const QString& name) const { return mDir.filePath(name); }

    // Leaves "First" as the active scene although "Second" is made later. The rectangle gives the
    // first scene one box that a test can count after reopening.
    void makeProject()
    {
        Canvas* const first = document().createNewScene();
        first->prp_setName("First");
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setBottomRightPos(QPointF(40, 30));
        first->addContained(box);
        document().createNewScene()->prp_setName("Second");
        document().setActiveScene(first);
        LayoutHandler* const layouts = window().layoutHandler();
        layouts->newEmpty();
        layouts->renameCurrent("Mine");
    }
    // an undoable edit of the first scene, which marks the project changed
    void edit()
    {
        Canvas* const first = document().getScenes().at(0).get();
        // The rename sits between two set boundaries, so it has an undo set to itself and a single
        // undo() brings back "First" without touching anything earlier.
        first->newUndoRedoSet();
        first->prp_setNameAction("Edited");
        first->newUndoRedoSet();
        window().setFileChangedSinceSaving(true);
    }
    // the project as the window writes it
    QByteArray bytes() const
    {
        // Writing into memory gives a snapshot that can be compared byte for byte, with the
        // window's own hooks taking part as they do for a file.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ProjectFileIO::writeKl(document(), &buffer, window().projectFileHooks());
        return buffer.data();
    }
    QStringList layoutNames() const
    {
        QStringList names;
        for (int i = 0; i < window().layoutHandler()->count(); i++)
            names << window().layoutHandler()->layoutAt(i).fName;
        return names;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QString lastMessage() const
    {
        const auto& messages = kelotest::shownMessages();
        // An empty string stands for no message at all, which is how a test checks that an open
        // went through quietly.
        return messages.isEmpty() ? QString() : messages.last().text;
    }

    QString chosen;
    int dialogs = 0;
    int answer = 0;
    QStringList questions;

private:
    QTemporaryDir mDir;
    kDialogs::ExecHook mOldExec;
};

} // namespace

TEST_F(WindowFiles, ReopensBothFormatsWithScenesAndLayouts)
{
    for (const QString name : {"film.kl", "film.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        makeProject();
        // makeProject() left "Mine" as the current layout. Moving to index 0 gives the reopened
        // project a different current layout to bring back.
        window().layoutHandler()->setCurrent(0);
        edit();
        EXPECT_TRUE(window().windowTitle().endsWith("* - kelo"));
        window().saveFile(path(name));
        EXPECT_EQ(window().windowTitle(), name + " - kelo");
        const QStringList layouts = layoutNames();
        // Closing empties the document, so what is found after reopening must have come from the
        // file and not from what was still in memory.
        ASSERT_TRUE(window().closeProject());
        EXPECT_TRUE(document().getScenes().isEmpty());
        EXPECT_EQ(window().windowTitle(), " - kelo");

        // Opening through the recent list also checks that the save put this file at its front.
        window().openFile(window().recentFiles().first());
        EXPECT_EQ(lastMessage(), QString());
        ASSERT_EQ(document().getScenes().count(), 2);
        EXPECT_EQ(document().getScenes().at(0)->prp_getName(), "Edited");
        EXPECT_EQ(document().getScenes().at(0)->getContainedBoxes().count(), 1);
        EXPECT_EQ(layoutNames(), layouts);
        EXPECT_EQ(window().layoutHandler()->currentIndex(), 0);
        EXPECT_EQ(document().getPath(), path(name));
        EXPECT_FALSE(window().fileChangedSinceSaving());
        // The next format starts from an empty document; otherwise its makeProject() would add two
        // more scenes to these and the count of 2 would fail.
        ASSERT_TRUE(window().closeProject());
    }
}

TEST_F(WindowFiles, OpeningOverAProjectReplacesItWhole)
{
    makeProject();
    window().saveFile(path("a.kl"));
    window().closeProject();
    // The project to be replaced has a scene and a custom layout with names that the saved file
    // lacks, so leftovers can be told apart from loaded content.
    document().createNewScene()->prp_setName("Other");
    window().layoutHandler()->newEmpty();
    window().layoutHandler()->renameCurrent("Old custom");
    window().openFile(path("a.kl"));
    ASSERT_EQ(document().getScenes().count(), 2);
    EXPECT_EQ(document().getScenes().at(0)->prp_getName(), "First");
    // Neither the custom layout nor one named after the old scene may survive the opening.
    EXPECT_FALSE(layoutNames().contains("Old custom"));
    EXPECT_FALSE(layoutNames().contains("Other"));
    EXPECT_EQ(layoutNames().count(), 3);
}

// Opening, reverting or importing a bad project shows why and leaves the open one as it
// was: bytes, scenes with their undo history, layouts, path, title, changed flag, recent list.
TEST_F(WindowFiles, AFailedOpenLeavesTheOpenProjectUntouched)
{
    makeProject();
    window().saveFile(path("good.kl"));
    window().saveFile(path("good.xkl"), false);
    const QByteArray good = read(path("good.kl"));
    const QByteArray archive = read(path("good.xkl"));
    // Saving once more under another name makes open.kl the document's path. The edit that follows
    // leaves this project changed, so its path, title mark and flag all have something to lose.
    window().saveFile(path("open.kl"));
    edit();
    constexpr int kFooter = 49;
    QByteArray future = good;
    // Overwrites the 32-bit little-endian value that starts 49 bytes before the end with a version
    // one above the current one. The rest of the file stays good, so the version alone has to
    // cause the refusal.
    qToLittleEndian(qint32(FileFooter::sCurrentVersion + 1), future.data() + good.size() - kFooter);
    write(path("cut.kl"), good.left(good.size() / 2));
    write(path("future.kl"), future);
    write(path("cut.xkl"), archive.left(archive.size() / 2));
    // The content is a good project; it is the suffix in capitals that has to be refused.
    write(path("film.KL"), good);
    const struct
    {
        const char* name;
        QString file;
        QString message;
    } cases[] = {
        {"cut binary file", path("cut.kl"), "Error while reading from file " + path("cut.kl")},
        {"a version from the future", path("future.kl"), "Incompatible or incomplete data"},
        {"cut archive", path("cut.xkl"), "Error while reading from file " + path("cut.xkl")},
        {"upper-case suffix", path("film.KL"), "Unrecognized file extension KL"},
        {"missing file", path("missing.kl"), "File does not exist " + path("missing.kl")},
    };
    // The state is taken once, after the edit, and each case is held against it. A failed open
    // that changes something therefore shows up in its own case or in a later one.
    const QByteArray before = bytes();
    const QStringList layouts = layoutNames();
    const int current = window().layoutHandler()->currentIndex();
    const QString title = window().windowTitle();
    const QStringList recent = window().recentFiles();
    // The pointer is compared later, so the scene must be the same object, not an equal one loaded
    // again.
    Canvas* const active = document().getActiveScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        window().openFile(c.file);
        EXPECT_TRUE(lastMessage().contains(c.message)) << lastMessage().toStdString();
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(layoutNames(), layouts);
        EXPECT_EQ(window().layoutHandler()->currentIndex(), current);
        EXPECT_EQ(document().getActiveScene(), active);
        EXPECT_EQ(document().getPath(), path("open.kl"));
        EXPECT_EQ(window().windowTitle(), title);
        EXPECT_TRUE(window().fileChangedSinceSaving());
        EXPECT_EQ(window().recentFiles(), recent);
        Canvas* const first = document().getScenes().at(0).get();
        // Equal bytes do not prove that the undo history survived, so it is used: undo turns
        // "Edited" into "First" and redo turns it back. The redo also restores the state that the
        // next case compares with its snapshot.
        first->undo();
        EXPECT_EQ(first->prp_getName(), "First");
        first->redo();
        EXPECT_EQ(first->prp_getName(), "Edited");
    }
}

TEST_F(WindowFiles, TheSaveQuestionLetsGoOnlyWhenNothingIsLost)
{
    // answers: 0 "Close without saving", 1 "Cancel", 2 "Save"
    const struct
    {
        const char* name;
        int answer;
        QString projectPath;
        QString chosen;
        bool goesOn;
    } cases[] = {
        {"close without saving", 0, "", "", true},
        {"cancel", 1, "", "", false},
        {"save to its path", 2, "saved.kl", "", true},
        {"save as, dialog cancelled", 2, "", "", false},
        {"save as, chosen", 2, "", "chosen", true},
        {"save fails", 2, "no/such/folder/film.kl", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeProject();
        // Without a path the save has to ask for one, which brings the file dialog into play. With
        // a path it goes straight to that file, and the one in a folder that does not exist makes
        // the save fail.
        if (!c.projectPath.isEmpty())
            document().setPath(path(c.projectPath));
        edit();
        questions.clear();
        answer = c.answer;
        // A null string makes the dialog hook reject, so "save as, dialog cancelled" runs with
        // nothing chosen.
        chosen = c.chosen.isEmpty() ? QString() : path(c.chosen);
        EXPECT_EQ(window().closeProject(), c.goesOn);
        // The question names the file without its folder. For "no/such/folder/film.kl" the last
        // slash is at 14 and mid(15) gives "film.kl"; for "saved.kl" lastIndexOf gives -1 and
        // mid(0) keeps the whole name.
        EXPECT_EQ(questions,
                  QStringList{"Save changes to document \"" +
                              c.projectPath.mid(c.projectPath.lastIndexOf('/') + 1) + "\"?"});
        EXPECT_EQ(document().getScenes().isEmpty(), c.goesOn);
        // When closing stops, by choice or by a failed save, the edit and the changed flag must
        // both still be there.
        if (!c.goesOn) {
            EXPECT_TRUE(window().fileChangedSinceSaving());
            EXPECT_EQ(document().getScenes().at(0)->prp_getName(), "Edited");
        }
        // Answer 0 discards what a stopped case left open, so the next one starts with an empty
        // document.
        answer = 0;
        ASSERT_TRUE(window().closeProject());
    }
    questions.clear();
    EXPECT_TRUE(window().closeProject());
    EXPECT_TRUE(questions.isEmpty()) << "nothing unsaved, nothing asked";
}

TEST_F(WindowFiles, SaveAsCompletesTheSuffixAndPicksTheFormat)
{
    // The suffix is matched by case: "film.XKL" does not count as an archive name, so ".kl" is
    // added and the binary format is written.
    const struct
    {
        QString typed;
        QString saved;
        bool archive;
    } cases[] = {
        {"film", "film.kl", false},
        {"film.xkl", "film.xkl", true},
        {"film.XKL", "film.XKL.kl", false},
    };
    makeProject();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        chosen = path(c.typed);
        window().saveFileAs(true);
        EXPECT_EQ(document().getPath(), path(c.saved));
        // a zip archive starts with "PK"
        EXPECT_EQ(read(path(c.saved)).startsWith("PK"), c.archive);
    }
    // "Save" without a path asks where
    document().setPath("");
    chosen = path("asked.kl");
    // The saves in the loop went through the dialog hook too, so the count starts again before the
    // one that is checked.
    dialogs = 0;
    window().save();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(document().getPath(), path("asked.kl"));
}

TEST_F(WindowFiles, TitlesShowTheNameAndTheChangedMark)
{
    const struct
    {
        QString path;
        bool changed;
        QString title;
    } cases[] = {
        {"/p/film.kl", true, "film.kl* - kelo"},
        {"/p/film.kl", false, "film.kl - kelo"},
        {"", false, " - kelo"},
        {"", true, "* - kelo"},
    };
    for (const auto& c : cases) {
        document().setPath(c.path);
        window().setFileChangedSinceSaving(c.changed);
        EXPECT_EQ(window().windowTitle(), c.title);
    }
    // The last case left the changed flag set; clearing it lets the window go with nothing
    // unsaved.
    window().setFileChangedSinceSaving(false);
}

TEST_F(WindowFiles, BackupsAreNumberedBesideTheProjectInAFolderMadeForThem)
{
    makeProject();
    window().saveFile(path("film.kl"));
    edit();
    const QString title = window().windowTitle();
    window().saveBackup();
    ASSERT_TRUE(QFile::exists(path("backup/backup_1.kl"))) << lastMessage().toStdString();
    // The copy takes number 2 without the window's doing, so the next backup has to look at the
    // folder and arrive at 3.
    QFile::copy(path("backup/backup_1.kl"), path("backup/backup_2.kl"));
    window().saveBackup();
    EXPECT_TRUE(QFile::exists(path("backup/backup_3.kl")));
    // A backup enters the recent list, yet the document keeps its own path, title and changed
    // flag, since the project itself has not been saved.
    EXPECT_EQ(window().recentFiles().first(), path("backup/backup_3.kl"));
    EXPECT_EQ(document().getPath(), path("film.kl"));
    EXPECT_EQ(window().windowTitle(), title);
    EXPECT_TRUE(window().fileChangedSinceSaving());
}

TEST_F(WindowFiles, RecentFilesKeepElevenNewestFirstInTheirFile)
{
    // The recent list is written into this folder, which may not exist yet in a test run.
    QDir().mkpath(kSettings::sSettingsDir());
    makeProject();
    QStringList saved;
    for (int i = 0; i < 12; i++) {
        saved.prepend(path(QString("film%1.kl").arg(i)));
        window().saveFile(saved.first());
    }
    // Twelve saves, film0 to film11, go in newest first; the list holds eleven, so film0 drops
    // out.
    EXPECT_EQ(window().recentFiles(), saved.mid(0, 11));
    window().saveFile(saved.at(3));
    // Saving film8, at index 3, again moves it to the front without a second entry: film8, then
    // film11 to film9, then film7 to film1, which is 1 + 3 + 7 = 11.
    const QStringList expected = QStringList{saved.at(3)} + saved.mid(0, 3) + saved.mid(4, 7);
    EXPECT_EQ(window().recentFiles(), expected);
    // the next window reads them back, empty lines skipped
    QFile file(kSettings::sSettingsDir() + "/recent");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n\n");
    file.close();
    rebuildWindow();
    EXPECT_EQ(window().recentFiles(), expected);
    // Removed so that windows built by later tests do not start with these entries.
    QFile::remove(kSettings::sSettingsDir() + "/recent");
}

TEST_F(WindowFiles, AProjectImportedIntoAnOpenOneAddsItsScenes)
{
    makeProject();
    window().saveFile(path("a.kl"));
    window().saveFile(path("a.xkl"));
    window().closeProject();
    document().createNewScene()->prp_setName("Open");
    window().setFileChangedSinceSaving(false);
    window().loadKLFile(path("a.kl"));
    window().loadXklFile(path("a.xkl"));
    // The open scene stays and each import adds two: 1 + 2 + 2 = 5. The document still has no path
    // and counts as unchanged, since importing is not opening.
    EXPECT_EQ(document().getScenes().count(), 5);
    EXPECT_EQ(document().getPath(), "");
    EXPECT_FALSE(window().fileChangedSinceSaving());
}

TEST_F(WindowFiles, ImportingThreeFilesOfWhichTheSecondFailsImportsTheOthers)
{
    // Writes an archive with a single text layer named after its file, "from a" for a.ora, so the
    // imported layers show which file they came from.
    const auto writeOra = [this](const QString& name) {
        const auto text = std::make_shared<OraText>();
        text->name = "from " + QFileInfo(name).baseName();
        OraImageQ image;
        image.width = image.height = 4;
        image.children = {text};
        CreatorOra::save(path(name), image, false);
    };
    writeOra("a.ora");
    // Plain text under an .ora name makes the middle import fail while the files on either side
    // are good.
    write(path("b.ora"), "not an archive");
    writeOra("c.ora");
    // a window built while the handler lives registers its importers there, as kelo's does
    ImportHandler handler;
    rebuildWindow();
    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    const auto oldExec = kDialogs::sSetExecHook([this](QFileDialog& dialog) {
        dialog.setDirectory(path(""));
        // Several quoted names in one string are how the name field of a file dialog takes more
        // than one file; they are looked up in the directory set above.
        dialog.selectFile("\"a.ora\" \"b.ora\" \"c.ora\"");
        return int(QDialog::Accepted);
    });
    window().importFile();
    kDialogs::sSetExecHook(oldExec);

    // each file goes on top of those before it
    QStringList imported;
    for (const auto& box : scene->getCurrentGroup()->getContained()) {
        const auto layer = box->toContainerBox();
        imported << (layer && layer->getContained().count() == 1
                         ? layer->getContained().first()->prp_getName()
                         : "not one layer");
    }
    // The group lists its topmost box first, so c, imported last, comes before a. Nothing from b
    // may appear, not even an empty layer.
    EXPECT_EQ(imported.join(", ").toStdString(), "from c, from a");
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(lastMessage().contains(path("b.ora"))) << lastMessage().toStdString();
}
