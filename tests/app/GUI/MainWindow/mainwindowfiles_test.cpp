/*
 * Drives opening, saving, closing, importing and linking through a real main window and checks
 * what the user would see: titles, questions, messages, scenes, layouts and the files on disk.
 * WindowFiles answers file dialogs and questions through hooks, so a test sets chosen or answer,
 * runs a command, then reads the counters, texts and messages it left. ImportDialogs builds on it
 * with one active scene that receives the imported boxes. Tests that loop over cases share one
 * window, so what a case leaves behind, such as an open project, a message or a counter, has to be
 * cleared before the next one is judged.
 */
#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"

#include "Boxes/containerbox.h"
#include "Boxes/imagebox.h"
#include "Boxes/rectanglebox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/imagefilehandler.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/MainWindow/basewrappernode.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/MainWindow/widgetstacknode.h"
#include "GUI/RenderQueue/renderinstancewidget.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/centralwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/editablecombobox.h"
#include "GUI/elidedbutton.h"
#include "GUI/qactionbutton.h"
#include "GUI/welcomedialog.h"
#include "Ora/creatorora.h"
#include "Private/ksettings.h"
#include "Private/projectfileio.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/kwritestream.h"
#include "Render/renderqueue.h"
#include "Sound/ksound.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "core/ziptestutils.h"
#include "document.h"
#include "kdialogs.h"
#include "mediafactories.h"
#include "modalhooks.h"
#include "support/damagedproject.h"
#include "support/kelotest.h"
#include "support/menuentry.h"
#include "support/qtprinters.h"
#include "support/regressioninputs.h"
#include "support/soundfiles.h"
#include "support/soundmix.h"
#include "undoredostack.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <limits>

using kelotest::CommandsTest;

namespace {

// A two-scene project with a rectangle, a custom layout "Mine" made current, saved or not,
// in a folder of its own; file dialogs and questions answer as a case sets them.
class WindowFiles : public CommandsTest
{
protected:
    // The base fixture comes up first, since the hooks reach for its window when they run. The
    // message list is shared between tests and is emptied here, so lastMessage() speaks of this
    // test alone.
    void SetUp() override
    {
        CommandsTest::SetUp();
        kelotest::clearShownMessages();
        // Plays the user at each file dialog: it counts the call, copies the title and the filters
        // while the dialog still exists, and then accepts with chosen or rejects.
        mOldExec = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            dialogs++;
            dialogTitle = dialog.windowTitle();
            dialogFilters = dialog.nameFilters();
            // Has to be read inside the hook: keys are held back only while the dialog asks, and
            // after the command returns the window routes them again. False is therefore the
            // wanted value.
            routingWhileAsked = !window().keyRoutingSuspended();
            // An empty name plays the Cancel button, so a test that sets nothing cancels its file
            // dialogs.
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            // several files: names in double quotes, in the folder given
            if (!chosenIn.isEmpty())
                dialog.setDirectory(chosenIn);
            // Comes after setDirectory(), because quoted names carry no folder of their own and
            // are looked up in the dialog's current one.
            dialog.selectFile(chosen);
            return int(QDialog::Accepted);
        });
        // A question gets the present value of answer as its button index. The text is appended,
        // not replaced, so a test can also see that a question was asked only once or not at all.
        ModalHooks::sSetQuestionHook(
            [this](QWidget*, const QString&, const QString& text, const QStringList&, int) {
                questions << text;
                return answer;
            });
    }
    void TearDown() override
    {
        ModalHooks::sSetFileDialogHook(mOldExec);
        CommandsTest::TearDown();
    }

    // Names resolve inside a temporary folder that belongs to this one test and is removed with
    // it, so different tests can use film.kl without meeting each other's files.
    QString path(const QString& name) const { return mDir.filePath(name); }

    // Leaves "First" active with one rectangle, "Second" empty and "Mine" current. renameCurrent()
    // acts on the layout that newEmpty() has just made current, so the two calls keep this order.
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
        // The rename stands between two new undo sets and is therefore a step of its own: a single
        // undo() brings back the name "First", which the test of damaged projects relies on.
        Canvas* const first = document().getScenes().at(0).get();
        first->newUndoRedoSet();
        first->prp_setNameAction("Edited");
        first->newUndoRedoSet();
        // Set explicitly, so callers can count on the changed mark and on the "*" in the title.
        window().setFileChangedSinceSaving(true);
    }
    // the project as the window writes it
    QByteArray bytes() const
    {
        // Goes to memory and not through saveFile(), which would change the project's path, its
        // title and the recent list. The window's hooks add what the document does not write
        // itself, such as the layouts, so a difference in those shows up in the bytes too.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ProjectFileIO::writeKl(document(), &buffer, window().projectFileHooks());
        return buffer.data();
    }
    // In the handler's own order, where a new layout stands in front of the older ones:
    // makeProject() gives "Mine", "Second", "First".
    QStringList layoutNames() const
    {
        QStringList names;
        for (int i = 0; i < window().layoutHandler()->count(); i++)
            names << window().layoutHandler()->layoutAt(i).fName;
        return names;
    }
    static QByteArray read(const QString& path)
    {
        // A file that cannot be opened reads as an empty array, so a comparison with known bytes
        // fails instead of the test stopping here.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        // WriteOnly empties a file that exists. The destructor flushes and closes it, so the bytes
        // are on disk when the function returns.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    static QPushButton* buttonNamed(const QWidget& parent, const QString& text)
    {
        // Searches the whole tree below parent for the exact text and gives null when no button
        // has it.
        for (QPushButton* const button : parent.findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    QString lastMessage() const
    {
        // Empty when nothing was shown since the last clearShownMessages(), which is how the tests
        // recognise a command that went through without complaint.
        const auto& messages = kelotest::shownMessages();
        return messages.isEmpty() ? QString() : messages.last().whole();
    }

    // What the next file dialog picks: one full path, or several quoted names together with
    // chosenIn. Empty means the dialog is cancelled.
    QString chosen;
    QString chosenIn;
    // Tells a save that asked for a place from one that went straight to the project's path.
    int dialogs = 0;
    QString dialogTitle;
    QStringList dialogFilters;
    bool routingWhileAsked = false;
    // The button index given to questions. What it means depends on the question: 0 drops the
    // changes when a project is closed, while 1 confirms the deletion of a scene.
    int answer = 0;
    QStringList questions;

private:
    QTemporaryDir mDir;
    // The hook that was in force before SetUp(), put back by TearDown() so that it does not
    // outlive the fixture it captures.
    ModalHooks::FileDialogHook mOldExec;
};

} // namespace

// The project is closed between saving and opening, so the scenes, the rename, the rectangle, the
// layouts and the current index can come only from the file.
TEST_F(WindowFiles, ReopensBothFormatsWithScenesAndLayouts)
{
    for (const QString name : {"film.kl", "film.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        makeProject();
        // Pins the index that the reopened project has to come back with.
        window().layoutHandler()->setCurrent(0);
        edit();
        EXPECT_TRUE(window().windowTitle().endsWith("* - kelo"));
        window().saveFile(path(name));
        EXPECT_EQ(window().windowTitle(), name + " - kelo");
        const QStringList layouts = layoutNames();
        ASSERT_TRUE(window().closeProject());
        EXPECT_TRUE(document().getScenes().isEmpty());
        EXPECT_EQ(window().windowTitle(), "Untitled - kelo");

        // Taken from the recent list and not from path(), so this also checks that saving put the
        // file at its top.
        window().openFile(window().recentFiles().first());
        EXPECT_EQ(lastMessage(), QString());
        ASSERT_EQ(document().getScenes().count(), 2);
        EXPECT_EQ(document().getScenes().at(0)->prp_getName(), "Edited");
        EXPECT_EQ(document().getScenes().at(0)->getContainedBoxes().count(), 1);
        EXPECT_EQ(layoutNames(), layouts);
        EXPECT_EQ(window().layoutHandler()->currentIndex(), 0);
        EXPECT_EQ(document().getPath(), path(name));
        EXPECT_FALSE(window().fileChangedSinceSaving());
        ASSERT_TRUE(window().closeProject());
    }
}

// The file keeps no active scene: the current layout's panes give it, once their scenes
// are bound, however the project was opened.
TEST_F(WindowFiles, TheCurrentLayoutGivesTheActiveSceneOfAnOpenedProject)
{
    const struct
    {
        const char* name;
        bool splitFirst;  // else "Mine" shows the first scene
        bool closedFirst; // else opened over itself, as "Revert" does
    } cases[] = {
        {"split, opened over itself", true, false},
        {"custom layout, reopened", false, true},
    };
    LayoutHandler* const layouts = window().layoutHandler();
    for (const QString name : {"film.kl", "film.xkl"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(name.toStdString() + ", " + c.name);
            makeProject();
            settle();
            // "Mine", "Second", "First"
            const auto pane = [&](const int layout) {
                // The cast gives null once the root of a layout is a split, so pane() works only
                // on a layout that has not been split yet.
                return dynamic_cast<CanvasWrapperNode*>(layouts->layoutAt(layout).fCanvas->child());
            };
            if (c.splitFirst) {
                layouts->setCurrent(2);
                // the new lower pane shows no scene and takes the keys
                pane(2)->splitVertically();
            } else {
                // The layout made by newEmpty() is given the first scene, so here the active scene
                // has to be found through a custom layout and not through the scene's own one.
                pane(0)->canvasMenuBar()->setCurrentScene(document().getScenes().at(0).get());
            }
            // Makes sure that the first scene was active when saved, so a wrong scene after
            // opening is the fault of the reading and not of the set-up.
            ASSERT_EQ(document().getActiveScene(), document().getScenes().at(0).get());
            window().saveFile(path(name));
            // Taken before the project may be closed: 2 in the split case, where "First" is
            // current, and 0 in the other, where "Mine" is.
            const int current = layouts->currentIndex();
            if (c.closedFirst) {
                ASSERT_TRUE(window().closeProject());
            }
            // In the split case the project is still open here, so the file replaces the very
            // scenes and panes it was written from.
            window().openFile(path(name));
            settle();
            ASSERT_EQ(document().getScenes().count(), 2);
            ASSERT_EQ(layouts->currentIndex(), current);
            Canvas* const active = document().getActiveScene();
            EXPECT_EQ(active, document().getScenes().at(0).get())
                << (active ? active->prp_getName().toStdString() : "none");
            // The keys have to go to a canvas of the layout that is shown. A target left over from
            // the old project, or one in another layout, would fail the cast or the ancestor
            // check.
            const auto target =
                dynamic_cast<CanvasWindow*>(KeyFocusTarget::KFT_sGetCurrentTarget());
            ASSERT_TRUE(target);
            EXPECT_TRUE(layouts->layoutAt(current).fCanvas->isAncestorOf(target));
            ASSERT_TRUE(window().closeProject());
        }
    }
}

// A project saved with an object selected opens with nothing selected, in either format;
// a click on the canvas and a rubber band then select as in a project just made.
TEST_F(WindowFiles, ObjectsOfAnOpenedProjectSelectByAClickAndARubberBand)
{
    const auto rectangle = [](Canvas* const scene, const QString& name, const QRectF& rect) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->prp_setName(name);
        box->setTopLeftPos(rect.topLeft());
        box->setBottomRightPos(rect.bottomRight());
        scene->addContained(box);
        return box.get();
    };
    for (const QString name : {"film.kl", "film.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        Canvas* const scene = document().createNewScene();
        // The numbers are x, y, width and height: "left" covers 100 to 300 across and "right" 400
        // to 600, both from 100 to 250 down. The clicks and the rubber band below are placed by
        // these edges.
        rectangle(scene, "left", {100, 100, 200, 150});
        rectangle(scene, "right", {400, 100, 200, 150});
        document().setActiveScene(scene);
        // A box added later stands in front, so the list is "right", "left", and last() is "left".
        scene->addBoxToSelection(scene->getContainedBoxes().last());
        window().saveFile(path(name));
        ASSERT_TRUE(window().closeProject());
        settle();

        chosen = path(name);
        menuEntry({"File", "Open..."})->trigger();
        settle();
        ASSERT_EQ(document().getScenes().count(), 1);
        Canvas* const reread = document().getScenes().at(0).get();
        // The opened project must have given the key focus to a canvas view. The mouse events
        // below are sent to that view, so a null here would leave nothing to click.
        const auto view = dynamic_cast<CanvasWindow*>(KeyFocusTarget::KFT_sGetCurrentTarget());
        ASSERT_TRUE(view);
        ASSERT_EQ(view->getCurrentCanvas(), reread);
        // each box as "name", "selected" when its flag says so, "held" when its scene's
        // selection holds it
        const auto selection = [reread]() {
            QStringList states;
            for (BoundingBox* const box : reread->getContainedBoxes()) {
                // Selection is kept in two places, in the box and in its scene. Both are printed,
                // so a box that is marked but not held, or held but not marked, shows in the
                // compared text.
                const bool held = reread->getSelectedBoxes().contains(box);
                states << box->prp_getName() + (box->isSelected() ? " selected" : "") +
                              (held ? " held" : "");
            }
            return states.join(", ").toStdString();
        };
        QAction* const group = menuEntry({"Object", "Group"});
        EXPECT_EQ(selection(), "right, left");
        EXPECT_FALSE(group->isEnabled());

        // Goes through the view's own transform, so a scene point is hit whatever zoom and offset
        // the view opened with.
        const auto at = [view](const QPointF& scenePos) {
            return view->getViewTransform().map(scenePos).toPoint();
        };
        kelotest::MouseDriver mouse(view);
        // The centre of "left": 100 + 200 / 2 across and 100 + 150 / 2 down.
        mouse.click(at({200, 175}));
        EXPECT_EQ(selection(), "right, left selected held");
        EXPECT_TRUE(group->isEnabled());
        EXPECT_TRUE(menuEntry({"Object", "Raise"})->isEnabled());

        // Below both boxes, which end at 250, so the click lands on empty canvas and drops the
        // selection. The rubber band then has to build its selection from nothing.
        mouse.click(at({50, 400}));
        EXPECT_FALSE(group->isEnabled());
        // The band starts on empty canvas at (50, 50) and ends at (700, 400). That encloses both
        // boxes, whose farthest corner is (600, 250).
        mouse.press(at({50, 50}));
        mouse.move(at({55, 55}));
        mouse.move(at({300, 200}));
        mouse.move(at({700, 400}));
        mouse.release(at({700, 400}));
        EXPECT_EQ(selection(), "right selected held, left selected held");
        EXPECT_TRUE(group->isEnabled());
        ASSERT_TRUE(window().closeProject());
        settle();
    }
}

TEST_F(WindowFiles, OpeningOverAProjectReplacesItWhole)
{
    makeProject();
    window().saveFile(path("a.kl"));
    window().closeProject();
    // From here the open project differs from the file in its scene and in its custom layout, so
    // anything left of either after opening can be told by name.
    document().createNewScene()->prp_setName("Other");
    window().layoutHandler()->newEmpty();
    window().layoutHandler()->renameCurrent("Old custom");
    window().openFile(path("a.kl"));
    ASSERT_EQ(document().getScenes().count(), 2);
    EXPECT_EQ(document().getScenes().at(0)->prp_getName(), "First");
    EXPECT_FALSE(layoutNames().contains("Old custom"));
    EXPECT_FALSE(layoutNames().contains("Other"));
    // "Mine" and the layouts of the two scenes. A fourth would be left over from the replaced
    // project.
    EXPECT_EQ(layoutNames().count(), 3);
}

// A project read in place of one that shows the same file, as "Revert" does, keeps that
// file: only the files the old project alone used go with it.
TEST_F(WindowFiles, OpeningKeepsTheFilesTheNewProjectShares)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString shared = path("shared.png");
    const QString oldOnly = path("old.png");
    ASSERT_TRUE(picture.save(shared));
    ASSERT_TRUE(picture.save(oldOnly));
    makeProject();
    Canvas* const first = document().getScenes().at(0).get();
    first->addContained(SelfRef::sCreate<ImageBox>(shared));
    // Saved between the two additions: the file names shared.png alone, while the open project
    // uses old.png as well.
    window().saveFile(path("a.kl"));
    first->addContained(SelfRef::sCreate<ImageBox>(oldOnly));

    window().revert();
    QStringList registered;
    // Lists what the registry of file handlers still holds. old.png has to be gone with its last
    // user, and shared.png must appear once and not be registered a second time by the new
    // project.
    for (const auto& file : FilesHandler::sInstance->handlers())
        registered << file->path();
    EXPECT_EQ(registered, QStringList{shared});
    ImageBox* image = nullptr;
    // The scene holds the rectangle of makeProject() too, so the image is found by its type and
    // not by its place.
    for (const auto box : document().getScenes().at(0)->getContainedBoxes()) {
        if (const auto each = qobject_cast<ImageBox*>(box))
            image = each;
    }
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->getFileHandler());
    EXPECT_EQ(image->getFileHandler()->path(), shared);
    // The reread box is the one user. A count of 2 would mean that the replaced project still
    // holds the file, and 0 that the new box was not counted.
    EXPECT_EQ(image->getFileHandler()->userCount(), 1);
}

namespace {

// Damaged files made from a valid two-scene project with its scene layouts: a ".kl" with
// the bounds of its layout section and an archive.
struct DamagedSource
{
    QByteArray kl;
    // Offsets in kl, taken from the writer's position just before and just after it wrote the
    // layouts.
    int layoutsStart = 0;
    int layoutsEnd = 0;
    // the type of the first scene layout's canvas root
    int firstNodeAt = 0;
    // Path of the whole archive, from which the damaged ones are copied with one entry left out or
    // rewritten.
    QString xkl;
};

// The layouts.xml of an archive with one change made to its document.
QString editedLayouts(const QString& archive, const std::function<void(QDomElement&)>& edit)
{
    QDomDocument doc;
    doc.setContent(kelotest::archiveEntry(archive, "UI/layouts.xml"));
    // A QDomElement refers to the node inside doc and is not a copy of it, so what edit() changes
    // through root shows up in doc.toString(). The archive on disk is only read.
    QDomElement root = doc.documentElement();
    edit(root);
    return doc.toString();
}

} // namespace

// Opening or importing a damaged project shows why, nested in the file's message, and
// leaves the open one as it was: its bytes, scenes with their undo history, layouts,
// current layout, active scene, path, title with its "*", changed flag and recent list.
TEST_F(WindowFiles, ADamagedProjectLeavesTheOpenOneUntouched)
{
    using kelotest::withInt;
    DamagedSource source;
    {
        document().createNewScene()->prp_setName("A");
        document().createNewScene()->prp_setName("B");
        // A copy of the window's hooks, so wrapping one of them affects this single write and not
        // the window's later saves.
        ProjectFileHooks hooks = window().projectFileHooks();
        // Kept apart first, since the assignment below overwrites the member and the wrapper still
        // has to call the real writer.
        const auto writeLayouts = hooks.writeLayouts;
        // Notes the position on both sides of the real call. The offsets therefore come from the
        // write itself and stay right when the layouts change in length.
        hooks.writeLayouts = [&](kWriteStream& dst) {
            source.layoutsStart = int(dst.pos());
            writeLayouts(dst);
            source.layoutsEnd = int(dst.pos());
        };
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ProjectFileIO::writeKl(document(), &buffer, hooks);
        source.kl = buffer.data();
        // no custom layout, the scene-layout count, then the first one's name
        const int nameLength = window().layoutHandler()->layoutAt(0).fName.size();
        // Three integers of 4 bytes, the two counts and the length of the name, then 2 bytes for
        // each character. With a name of one letter the node type stands 12 + 2 = 14 bytes after
        // layoutsStart.
        source.firstNodeAt = source.layoutsStart + 3 * 4 + 2 * nameLength;
        source.xkl = path("source.xkl");
        // With false the archive does not become the project's path; it only serves as material
        // for the cases.
        window().saveFile(source.xkl, false);
        ASSERT_TRUE(window().closeProject());
    }
    // The project that has to survive is given something to lose in each respect checked later: a
    // path, a custom layout that is current, an active scene with a box, and, through edit(), an
    // undo step and the changed mark.
    makeProject();
    window().saveFile(path("open.kl"));
    edit();

    // The cases below use four of them, numbered 0 to 3: the start, the end of the layouts, the
    // end of the document and the end of the render queue.
    const QList<int> checkpoints = kelotest::klCheckpoints(source.kl, source.layoutsEnd);
    const auto cutAt = [&](const int i) { return kelotest::klCutAt(source.kl, checkpoints.at(i)); };
    // Writes the checkpoint's offset plus 1 in its place. The data around it stays whole, so it is
    // the check of the position that has to notice.
    const auto altered = [&](const int i) {
        return withInt(source.kl, checkpoints.at(i), checkpoints.at(i) + 1);
    };
    const auto archive = [&](const QString& name, const QString& leftOut, const QString& layouts) {
        // The copy is read back because the loop writes a case's bytes to its file again; archive
        // cases and plain ones then run through the same code.
        kelotest::copyArchive(source.xkl, path(name), leftOut, layouts);
        return read(path(name));
    };
    const QString noCurrent =
        editedLayouts(source.xkl, [](QDomElement& root) { root.removeAttribute("currentId"); });
    const QString badShare = editedLayouts(source.xkl, [](QDomElement& root) {
        // the first canvas pane split in two, with a share that is no number
        QDomElement canvas =
            root.firstChildElement("SceneLayout").firstChildElement("CanvasLayout");
        const QDomElement pane = canvas.firstChildElement();
        QDomElement split = root.ownerDocument().createElement("HSplit");
        split.setAttribute("proportions", "abc");
        // cloneNode() copies the pane with its children, so the split gets two panes of its own
        // while the original stays in the tree, where replaceChild() has to find it.
        split.appendChild(pane.cloneNode());
        split.appendChild(pane.cloneNode());
        canvas.replaceChild(split, pane);
    });
    const QString fileMessage = "Error while reading from file ";
    const struct
    {
        const char* name;
        QString file;
        QByteArray bytes; // written to the file unless empty
        // A part of the expected message. Empty where the case checks only that the message names
        // the file, since any text contains the empty string.
        QString cause;
        // also imported: a project file that exists
        bool importable = true;
    } cases[] = {
        {"cut at the start", "cut0.kl", cutAt(0), ""},
        {"cut at the layouts' end", "cut1.kl", cutAt(1), ""},
        {"cut at the document's end", "cut2.kl", cutAt(2), ""},
        {"cut at the render queue's end", "cut3.kl", cutAt(3), ""},
        {"altered first checkpoint", "alt0.kl", altered(0), "File beginning pos mismatch"},
        {"altered layouts' checkpoint", "alt1.kl", altered(1), "Error reading Layout"},
        {"altered document's checkpoint", "alt2.kl", altered(2), "Error reading Document"},
        {"altered render queue's checkpoint", "alt3.kl", altered(3), "Error reading Render Widget"},
        {"node type 7", "node7.kl", withInt(source.kl, source.firstNodeAt, 7),
         "Invalid WrapperNodeType, data corrupted"},
        {"more scene layouts than scenes", "layouts3.kl",
         withInt(source.kl, source.layoutsStart + 4, 3),
         "The layouts name 3 scene layouts, but 2 scenes have one"},
        {"current layout out of range", "current.kl", withInt(source.kl, source.layoutsEnd - 4, 99),
         "names no layout of"},
        {"scene count 2^31-1", "count.kl",
         withInt(source.kl, 8, std::numeric_limits<qint32>::max()),
         "Invalid scene count 2147483647"},
        {"a version from the future", "future.kl",
         withInt(source.kl, kelotest::klVersionAt(source.kl), FileFooter::sCurrentVersion + 1),
         "Incompatible or incomplete data"},
        {"a render job count past the file's end", "queue.kl",
         withInt(source.kl, checkpoints.at(3) - 4, 1), "Invalid render job count 1"},
        {"archive without layouts", "nolayouts.xkl",
         archive("nolayouts.xkl", "UI/layouts.xml", QString()), "No UI/layouts.xml found in"},
        {"archive without current layout", "nocurrent.xkl", archive("nocurrent.xkl", "", noCurrent),
         "Invalid value "},
        {"split share abc", "abc.xkl", archive("abc.xkl", "", badShare), "Invalid value abc"},
        {"cut archive", "cut.xkl", read(source.xkl).left(read(source.xkl).size() / 2), ""},
        {"upper-case suffix", "film.KL", source.kl, "Unrecognized file extension KL", false},
        {"missing file", "missing.kl", QByteArray(), "File does not exist", false},
    };

    // The state to keep is recorded once, after the edit and before the first failing read. Damage
    // done by one case therefore also shows in the cases after it.
    const QByteArray before = bytes();
    const QStringList layouts = layoutNames();
    const int current = window().layoutHandler()->currentIndex();
    const QString title = window().windowTitle();
    ASSERT_TRUE(title.endsWith("* - kelo"));
    const QStringList recent = window().recentFiles();
    Canvas* const active = document().getActiveScene();
    const auto expectUntouched = [&] {
        // The strongest of these checks, as it covers whatever the file format stores. The others
        // look at what the bytes do not tell, such as the title, the path and the recent list.
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(layoutNames(), layouts);
        EXPECT_EQ(window().layoutHandler()->currentIndex(), current);
        EXPECT_EQ(document().getActiveScene(), active);
        EXPECT_EQ(document().getPath(), path("open.kl"));
        EXPECT_EQ(window().windowTitle(), title);
        EXPECT_TRUE(window().fileChangedSinceSaving());
        EXPECT_EQ(window().recentFiles(), recent);
        EXPECT_EQ(active->getContainedBoxes().count(), 1);
        Canvas* const first = document().getScenes().at(0).get();
        // Undo followed by redo proves that the history survived and ends at "Edited" again, so
        // the next call of this check finds the project as this one did.
        first->undo();
        EXPECT_EQ(first->prp_getName(), "First");
        first->redo();
        EXPECT_EQ(first->prp_getName(), "Edited");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.file);
        if (!c.bytes.isEmpty())
            write(file, c.bytes);
        // a missing file or another suffix fails before any read
        const QString nested = c.importable ? fileMessage + file : QString();

        kelotest::clearShownMessages();
        window().openFile(file);
        // For a case that cannot be imported nested is empty and matches any message, so there the
        // cause alone decides.
        EXPECT_TRUE(lastMessage().contains(nested)) << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().contains(c.cause)) << lastMessage().toStdString();
        expectUntouched();
        if (!c.importable)
            continue;

        // Cleared again, or the message of openFile() would satisfy the checks on the import.
        kelotest::clearShownMessages();
        chosen = file;
        window().importFile();
        EXPECT_TRUE(lastMessage().contains(nested)) << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().contains(c.cause)) << lastMessage().toStdString();
        expectUntouched();
    }
}

// "Close", "New..." and "Open Recent" ask before they drop unsaved work, and go on only
// when nothing is lost.
TEST_F(WindowFiles, TheSaveQuestionLetsGoOnlyWhenNothingIsLost)
{
    enum class Command
    {
        close,
        newProject,
        openRecent
    };
    // answers: 0 "Close without saving", 1 "Cancel", 2 "Save"
    const struct
    {
        const char* name;
        int answer;
        // Where the open project is saved. Empty for one without a file, and then "Save" has to
        // open a file dialog first.
        QString projectPath;
        // The name given to that dialog; empty cancels it, which has to stop the whole command and
        // not only the save.
        QString chosen;
        // True when the work was saved or dropped on request. Otherwise the command has to leave
        // the project open and still marked as changed.
        bool goesOn;
    } cases[] = {
        {"close without saving", 0, "", "", true},
        {"cancel", 1, "", "", false},
        {"save to its path", 2, "saved.kl", "", true},
        {"save as, dialog cancelled", 2, "", "", false},
        {"save as, chosen", 2, "", "chosen", true},
        {"save fails", 2, "no/such/folder/film.kl", "", false},
    };
    // the project "Open Recent" opens
    document().createNewScene()->prp_setName("Other");
    window().saveFile(path("other.kl"));
    ASSERT_TRUE(window().closeProject());
    for (const Command command : {Command::close, Command::newProject, Command::openRecent}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(int(command)));
            makeProject();
            // Gives the project a path without writing a file, so "Save" goes there without a
            // dialog. The folder no/such/folder does not exist, which makes that save fail.
            if (!c.projectPath.isEmpty())
                document().setPath(path(c.projectPath));
            edit();
            questions.clear();
            answer = c.answer;
            // path() of an empty name gives the folder itself and not an empty string, so the
            // cancelled dialog needs a branch of its own.
            chosen = c.chosen.isEmpty() ? QString() : path(c.chosen);
            // The scenes expected when the command goes on: none after "Close", none yet after
            // "New...", and "Other" after "Open Recent".
            QStringList scenesAfter;
            if (command == Command::close) {
                EXPECT_EQ(window().closeProject(), c.goesOn);
            } else if (command == Command::newProject) {
                menuEntry({"File", "New..."})->trigger();
                scenesAfter = QStringList{};
            } else {
                QAction* const recent = menuEntry({"File", "Open Recent", path("other.kl")});
                ASSERT_TRUE(recent);
                recent->trigger();
                scenesAfter = QStringList{"Other"};
            }
            // The question shows the file name without its folders: no/such/folder/film.kl becomes
            // film.kl. Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole of
            // saved.kl.
            const QString name = c.projectPath.isEmpty()
                                     ? QString("Untitled")
                                     : c.projectPath.mid(c.projectPath.lastIndexOf('/') + 1);
            EXPECT_EQ(questions, QStringList{"Save changes to document \"" + name + "\"?"});
            QStringList scenes;
            for (const auto& scene : document().getScenes())
                scenes << scene->prp_getName();
            // "New..." shows the new scene's settings once the project is closed
            SceneSettingsDialog* dialog = nullptr;
            // The command returns while the dialog is still up, so it is looked for among the
            // top-level windows. Hidden ones do not count.
            for (QWidget* const widget : QApplication::topLevelWidgets())
                if (const auto d = qobject_cast<SceneSettingsDialog*>(widget); d && d->isVisible())
                    dialog = d;
            EXPECT_EQ(dialog != nullptr, c.goesOn && command == Command::newProject);
            // Taken away at once, or the next case would find this dialog and take it for its own.
            // Deleting null does nothing when none was shown.
            delete dialog;
            if (c.goesOn) {
                EXPECT_EQ(scenes, scenesAfter);
            } else {
                EXPECT_EQ(scenes, QStringList({"Edited", "Second"}));
                // A save that failed or was cancelled must not take the mark off, or the next
                // close would drop the work without asking.
                EXPECT_TRUE(window().fileChangedSinceSaving());
            }
            // Drops whatever project the command left open, so the next case starts from an empty
            // window.
            answer = 0;
            ASSERT_TRUE(window().closeProject());
        }
    }
    questions.clear();
    EXPECT_TRUE(window().closeProject());
    EXPECT_TRUE(questions.isEmpty()) << "nothing unsaved, nothing asked";
}

namespace {

// the scene settings window the last command showed, null when none is up
SceneSettingsDialog* shownSceneDialog()
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        // A dialog that was closed can stay among the top-level widgets until it is deleted, so
        // being visible is part of the match.
        if (const auto dialog = qobject_cast<SceneSettingsDialog*>(widget);
            dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Scenes and render jobs are saved with the project: each change of them through the window
// marks the project changed, and "Close" asks before it drops the change.
TEST_F(WindowFiles, EveryChangeOfScenesAndJobsMarksTheProjectAndCloseAsks)
{
    Canvas* const first = document().createNewScene();
    first->prp_setName("First");
    document().createNewScene()->prp_setName("Second");
    document().setActiveScene(first);
    // The file gets two scenes and one render job, so each case below finds something to delete,
    // rename or switch off.
    window().renderQueue().createJob(first);
    window().saveFile(path("film.kl"));
    ASSERT_TRUE(window().closeProject());
    RenderWidget* const panel = window().renderWidget();
    // Looked up at each call, because each opened project brings new widgets for its jobs and a
    // pointer kept from an earlier case would be stale.
    const auto firstJob = [panel] { return panel->instanceWidgets().first(); };
    // the active scene's deletion, confirmed
    const auto deleteActive = [this] {
        // In this question 1 is the confirming button. The loop sets answer back to 0 before it
        // closes the project.
        answer = 1;
        // The entry's text contains the name of the active scene, so it is put together when the
        // case runs.
        QAction* const entry =
            menuEntry({"Scene", "Delete " + document().getActiveScene()->prp_getName()});
        ASSERT_TRUE(entry);
        entry->trigger();
        EXPECT_EQ(document().getScenes().count(), 1);
    };
    const auto okSceneDialog = [](const QString& name) {
        SceneSettingsDialog* const dialog = shownSceneDialog();
        // Inside a lambda ASSERT_TRUE leaves only the lambda; the loop then goes on to its own
        // checks, which fail as well.
        ASSERT_TRUE(dialog);
        dialog->nameEdit()->setText(name);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    };
    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"Scene > Delete Scene", deleteActive},
        {"Scene > New Scene...",
         [&] {
             // trigger() returns with the dialog still shown, so its name can be typed and OK
             // clicked afterwards.
             menuEntry({"Scene", "New Scene..."})->trigger();
             okSceneDialog("Third");
         }},
        {"Scene > Settings..., renamed",
         [&] {
             menuEntry({"Scene", "Settings..."})->trigger();
             okSceneDialog("Renamed");
         }},
        {"Scene > Add to Render Queue",
         [this] {
             menuEntry({"Scene", "Add to Render Queue"})->trigger();
         }},
        {"a job checked off", [&] { firstJob()->checkBox()->click(); }},
        {"a job's output settings",
         [&] {
             // The dialog is accepted without touching a setting, and that alone already has to
             // mark the project. The empty hook afterwards lets later dialogs run normally again.
             ModalHooks::sSetDialogHook([](QDialog*) { return int(QDialog::Accepted); });
             firstJob()->outputSettingsButton()->click();
             ModalHooks::sSetDialogHook({});
         }},
        {"a job deleted",
         [&] {
             // Answers the context menu in place of the user by returning its "Delete" entry. The
             // former hook is put back right after the press.
             const auto old = ModalHooks::sSetMenuHook(
                 [](QMenu* menu, const QPoint&) { return kelotest::menuEntry(menu, {"Delete"}); });
             QTest::mousePress(firstJob(), Qt::RightButton);
             ModalHooks::sSetMenuHook(old);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chosen = path("film.kl");
        // Each case reads the file anew. The case before it closed without saving, so film.kl
        // still has both scenes and its job.
        menuEntry({"File", "Open..."})->trigger();
        settle();
        ASSERT_EQ(document().getScenes().count(), 2);
        ASSERT_TRUE(document().getActiveScene());
        ASSERT_EQ(panel->instanceWidgets().count(), 1);
        EXPECT_EQ(window().windowTitle(), "film.kl - kelo");
        c.change();
        settle();
        EXPECT_EQ(window().windowTitle(), "film.kl* - kelo");
        // Closes without saving, so the change made by this case does not reach film.kl.
        answer = 0;
        questions.clear();
        EXPECT_TRUE(window().closeProject());
        EXPECT_EQ(questions, QStringList{"Save changes to document \"film.kl\"?"});
    }
}

// Reading a link once named its target again after the whole file was read, as an undo
// step of the scene: the project opened changed, with an Undo. What a read does is no
// edit: a project just opened, reverted or saved is unchanged until the user edits it.
TEST_F(WindowFiles, AProjectJustOpenedRevertedOrSavedIsUnchangedUntilEdited)
{
    Canvas* const scene = newShownScene();
    ASSERT_TRUE(scene);
    scene->prp_setName("Linked");
    const auto rectangle = SelfRef::sCreate<RectangleBox>();
    scene->addContained(rectangle);
    const auto link = rectangle->createLink(false);
    scene->addContained(link);
    link->prp_setName("MyLink");
    window().saveFile(path("small.kl"));
    ASSERT_TRUE(window().closeProject());
    // Fetched once and used across several projects: the action belongs to the window, and its
    // enabled state tells whether the current history has a step to undo.
    QAction* const undo = menuEntry({"Edit", "Undo"});
    // a key that changes the tool and nothing else, so that an action ends with the scene shown
    const auto expectUnchanged = [&](const char* after) {
        SCOPED_TRACE(after);
        settle();
        ASSERT_EQ(document().getScenes().count(), 1);
        // Waits until a pane shows the scene. Without a shown scene, the key below would end its
        // action with nothing to add a step to, and the check would pass for the wrong reason.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !document().getVisibleScenes().empty(); }));
        QTest::keyClick(&window(), Qt::Key_F2);
        EXPECT_EQ(window().windowTitle(), "small.kl - kelo");
        EXPECT_FALSE(undo->isEnabled()) << undo->text().toStdString();
        // Emptied here, so the check after the last close sees only what that close asked.
        questions.clear();
    };
    chosen = path("small.kl");
    menuEntry({"File", "Open..."})->trigger();
    expectUnchanged("opened");
    menuEntry({"File", "Revert"})->trigger();
    expectUnchanged("reverted");
    // The counter-check: a real edit has to bring the "*", and saving has to take it off again, so
    // the close at the end asks nothing.
    edit();
    EXPECT_EQ(window().windowTitle(), "small.kl* - kelo");
    window().save();
    EXPECT_EQ(window().windowTitle(), "small.kl - kelo");
    EXPECT_TRUE(window().closeProject());
    EXPECT_TRUE(questions.isEmpty());
}

// A project never saved has no file to go back to: "Revert" is off, and reverting anyway
// (as a shortcut would) keeps the project and tells of no failure.
TEST_F(WindowFiles, RevertNeedsAFileToGoBackTo)
{
    // One action is followed through the life of a project: off without a file, on once saved, off
    // again after closing.
    QAction* const revert = menuEntry({"File", "Revert"});
    EXPECT_FALSE(revert->isEnabled());
    makeProject();
    edit();
    EXPECT_FALSE(revert->isEnabled());
    window().revert();
    EXPECT_EQ(document().getScenes().count(), 2);
    EXPECT_TRUE(window().fileChangedSinceSaving());
    EXPECT_EQ(lastMessage(), QString());
    window().saveFile(path("film.kl"));
    EXPECT_TRUE(revert->isEnabled());
    ASSERT_TRUE(window().closeProject());
    EXPECT_FALSE(revert->isEnabled());
}

TEST_F(WindowFiles, SaveAsCompletesTheSuffixAndPicksTheFormat)
{
    const struct
    {
        // The suffix is matched with its case: film.xkl is written as an archive, while film.XKL
        // counts as a name without a known suffix, gets ".kl" added and is written in the other
        // format.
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
    // The loop above opened a dialog for each of its cases, so the count starts again.
    dialogs = 0;
    window().save();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(document().getPath(), path("asked.kl"));
}

// An archive starts with its type, stored, then a picture of the window 256 pixels wide.
TEST_F(WindowFiles, ArchivesStartWithTheirTypeAndAThumbnailOfTheWindow)
{
    makeProject();
    // without docks and with a central area that may shrink, the window can be as low as
    // the second case
    for (const auto dock : window().docks())
        dock->hide();
    window().centralWidget()->setMinimumHeight(1);
    const struct
    {
        QSize window;
        // The width is fixed and the height follows the window's shape: 256 / 1280 = 0.2, and 720
        // x 0.2 = 144.
        QSize thumbnail;
    } cases[] = {
        {{1280, 720}, {256, 144}},
        // 333 x 0.256 = 85.248
        {{1000, 333}, {256, 85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.height());
        window().setGeometry(QRect(QPoint(), c.window));
        settle();
        // A minimum size or the platform can refuse the size asked for, and the thumbnail would
        // then be held against the wrong shape.
        ASSERT_EQ(window().size(), c.window);
        window().saveFile(path("film.xkl"));
        const QByteArray archive = read(path("film.xkl"));
        const auto entries = ziptest::localEntries(archive);
        QStringList names;
        for (const auto& entry : entries)
            names << entry.name;
        // More entries may follow these four. The check also covers at(0) and at(1) below.
        ASSERT_GE(names.count(), 4);
        EXPECT_EQ(names.mid(0, 4), QStringList({"mimetype", "Thumbnails/thumbnail.png",
                                                "UI/layouts.xml", "document.xml"}));
        // Method 0 means stored without compression, so the type can be compared directly with the
        // archive's bytes at the entry's offset.
        EXPECT_EQ(entries.at(0).method, 0);
        EXPECT_EQ(archive.mid(entries.at(0).dataOffset, int(entries.at(0).size)),
                  "application/kelo");
        EXPECT_EQ(entries.at(1).method, 0);
        // As the entry is stored and not compressed, its slice of the archive is the PNG file
        // itself and can be decoded without unpacking.
        const QImage thumbnail =
            QImage::fromData(archive.mid(entries.at(1).dataOffset, int(entries.at(1).size)), "PNG");
        EXPECT_EQ(thumbnail.size(), c.thumbnail);
        EXPECT_FALSE(thumbnail.hasAlphaChannel());
    }
}

// The group "G" of this file fails to read: the scene opens with the circle alone. The
// copy must not go over the file that still holds G unless the user says so.
TEST_F(WindowFiles, AProjectReadInPartOpensAsARecoveredCopySavedOnlyWhereTheUserSays)
{
    const QString damaged = path("damaged.kl");
    // Works on a copy in the test's folder, so a save that went wrong would hit the copy and not
    // the shared input file.
    ASSERT_TRUE(QFile::copy(kelotest::regressionInput("kl-dangling-read-id-target.kl"), damaged));
    // Kept to prove, after a refused save and again after a save elsewhere, that the damaged file
    // still has its old content.
    const QByteArray original = read(damaged);
    window().openFile(damaged);

    ASSERT_EQ(document().getScenes().count(), 1);
    EXPECT_EQ(document().getScenes().first()->getContainedBoxes().count(), 1);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    const auto& message = kelotest::shownMessages().first();
    EXPECT_TRUE(message.text.contains("Some parts of " + damaged + " could not be read"))
        << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("the object \"G\" in \"") &&
                message.text.contains("Error reading ContainerBox basic properties"))
        << message.text.toStdString();
    EXPECT_FALSE(message.text.contains("kreadstream.cpp")) << "the trail is in the details";
    EXPECT_TRUE(message.details.contains("kreadstream.cpp")) << message.details.toStdString();
    EXPECT_EQ(window().recoveredFrom(), damaged);
    // The empty path is what makes "Save" ask for a place; with the path of the damaged file it
    // would go straight over it.
    EXPECT_TRUE(document().getPath().isEmpty());
    // Marked as changed although nobody edited it: what was recovered is in no file yet, so
    // closing has to ask.
    EXPECT_TRUE(window().fileChangedSinceSaving());
    EXPECT_EQ(window().windowTitle(), "damaged.kl (recovered)* - kelo");

    // "Save" asks where; refused, nothing is written
    dialogs = 0;
    // With no name set the dialog is cancelled, which has to leave both the file and the changed
    // mark as they are.
    chosen.clear();
    window().save();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(read(damaged), original);
    EXPECT_TRUE(window().fileChangedSinceSaving());
    // closing asks about the recovered copy, by that name
    answer = 1;
    questions.clear();
    EXPECT_FALSE(window().closeProject());
    EXPECT_EQ(questions, QStringList{"Save changes to document \"damaged.kl (recovered)\"?"});

    chosen = path("kept.kl");
    window().save();
    // The refused dialog and this one.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(read(damaged), original);
    EXPECT_EQ(document().getPath(), path("kept.kl"));
    // Saving ends the recovered state, so the title below carries the name of the new file and no
    // longer that of the damaged one.
    EXPECT_TRUE(window().recoveredFrom().isEmpty());
    EXPECT_EQ(window().windowTitle(), "kept.kl - kelo");
    // from now on the saved copy is the project
    window().save();
    // Still 2: the project has a path now, so the second save opened no dialog.
    EXPECT_EQ(dialogs, 2);
}

// A whole file opens under its own name, even after a recovered copy.
TEST_F(WindowFiles, AWholeProjectOpenedAfterARecoveredCopyIsItself)
{
    makeProject();
    window().saveFile(path("whole.kl"));
    ASSERT_TRUE(window().closeProject());
    const QString damaged = path("damaged.kl");
    ASSERT_TRUE(QFile::copy(kelotest::regressionInput("kl-dangling-read-id-target.kl"), damaged));
    window().openFile(damaged);
    ASSERT_FALSE(window().recoveredFrom().isEmpty());
    // Removes the report about the damaged file, so a message found below could come only from
    // opening the whole one.
    kelotest::clearShownMessages();
    window().openFile(path("whole.kl"));
    EXPECT_TRUE(window().recoveredFrom().isEmpty());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    EXPECT_EQ(document().getPath(), path("whole.kl"));
    EXPECT_FALSE(window().fileChangedSinceSaving());
    EXPECT_EQ(window().windowTitle(), "whole.kl - kelo");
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
        // a project never saved is named as its question names it
        {"", false, "Untitled - kelo"},
        {"", true, "Untitled* - kelo"},
    };
    for (const auto& c : cases) {
        // Only the path and the flag are set; nothing is read or written, so /p/film.kl need not
        // exist.
        document().setPath(c.path);
        window().setFileChangedSinceSaving(c.changed);
        EXPECT_EQ(window().windowTitle(), c.title);
    }
    // The last case leaves the mark set, and it is taken off before the fixture goes down.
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
    // A copy takes number 2 without the window's doing. The next backup has to become number 3, so
    // the number follows from the files present and not from a count of backups made.
    QFile::copy(path("backup/backup_1.kl"), path("backup/backup_2.kl"));
    window().saveBackup();
    EXPECT_TRUE(QFile::exists(path("backup/backup_3.kl")));
    // A backup enters the recent list but does not become the project: the path, the title and the
    // changed mark stay those of film.kl, whose edit is still unsaved.
    EXPECT_EQ(window().recentFiles().first(), path("backup/backup_3.kl"));
    EXPECT_EQ(document().getPath(), path("film.kl"));
    EXPECT_EQ(window().windowTitle(), title);
    EXPECT_TRUE(window().fileChangedSinceSaving());
}

TEST_F(WindowFiles, RecentFilesKeepElevenNewestFirstInTheirFile)
{
    // The list is written to a file in this folder, which need not exist yet in a test run.
    QDir().mkpath(kSettings::sSettingsDir());
    makeProject();
    QStringList saved;
    // One save more than the list holds, so film0.kl, the oldest, has to drop out. Prepending
    // keeps saved in the same order as the list, newest first.
    for (int i = 0; i < 12; i++) {
        saved.prepend(path(QString("film%1.kl").arg(i)));
        window().saveFile(saved.first());
    }
    EXPECT_EQ(window().recentFiles(), saved.mid(0, 11));
    window().saveFile(saved.at(3));
    // Saving a listed file again moves it to the front without a second entry: index 3 first, then
    // 0 to 2, then 4 to 10, which makes 1 + 3 + 7 = 11.
    const QStringList expected = QStringList{saved.at(3)} + saved.mid(0, 3) + saved.mid(4, 7);
    EXPECT_EQ(window().recentFiles(), expected);
    // the next window reads them back, empty lines skipped
    QFile file(kSettings::sSettingsDir() + "/recent");
    // Append keeps the list that the window wrote and adds the blank lines after it.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n\n");
    // Closed before the window is rebuilt, so the blank lines are on disk when the new one reads
    // the file.
    file.close();
    rebuildWindow();
    EXPECT_EQ(window().recentFiles(), expected);
    // This file lies in the settings folder and not in the temporary one, so it would otherwise
    // stay for later tests.
    QFile::remove(kSettings::sSettingsDir() + "/recent");
}

TEST_F(WindowFiles, AProjectImportedIntoAnOpenOneAddsItsScenes)
{
    makeProject();
    window().saveFile(path("a.kl"));
    window().saveFile(path("a.xkl"));
    window().closeProject();
    document().createNewScene()->prp_setName("Open");
    // Taken off after the new scene was made, so the mark found at the end can come only from the
    // imports.
    window().setFileChangedSinceSaving(false);
    window().loadKLFile(path("a.kl"));
    window().loadXklFile(path("a.xkl"));
    // The open scene and two from each file: 1 + 2 + 2. Scenes from both formats are added and
    // replace nothing.
    EXPECT_EQ(document().getScenes().count(), 5);
    EXPECT_EQ(document().getPath(), "");
    // the scenes it added are the open project's now: closing asks before they go
    EXPECT_TRUE(window().fileChangedSinceSaving());
}

namespace {

// A single rectangle, so each file that is imported adds one box to the scene.
constexpr char sSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10' height='5' fill='red'/></svg>";

// The file dialogs of the import commands: each chosen file on its own, a failure shown
// and the next file taken, nothing done when cancelled, key routing off while asking.
class ImportDialogs : public WindowFiles
{
protected:
    void SetUp() override
    {
        WindowFiles::SetUp();
        mScene = document().createNewScene();
        // The imports put their boxes into the active scene, and boxes() counts those of mScene,
        // so the two have to be the same.
        document().setActiveScene(mScene);
        document().actionFinished();
    }
    void TearDown() override
    {
        // The project is cleared while the fixture still stands; mScene must not be used after
        // this call.
        window().clearAll();
        WindowFiles::TearDown();
    }
    // the names chosen in the dialog, in the case's folder
    void choose(const QStringList& names)
    {
        // Two names become one text, each in double quotes with a space between, as a dialog for
        // several files takes them. An empty list gives an empty text, which the hook treats as
        // Cancel.
        chosenIn = path("");
        chosen = names.isEmpty() ? QString() : "\"" + names.join("\" \"") + "\"";
    }
    Canvas* scene() const { return mScene; }
    int boxes() const { return mScene->getContainedBoxes().count(); }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& message : kelotest::shownMessages())
            texts << message.whole();
        return texts;
    }

private:
    // Not owned: the document keeps the scene, and the pointer is good only until TearDown()
    // clears the project.
    Canvas* mScene = nullptr;
};

} // namespace

TEST_F(ImportDialogs, ImportFilesTakesEachChosenFileAndReportsTheOneThatFails)
{
    write(path("one.svg"), sSvg);
    // The file that fails stands between two that work, so the third one shows that the import
    // went on after the failure.
    write(path("two.SVG"), sSvg);
    write(path("three.svg"), sSvg);

    // The cancelled round comes first: the dialog's title, filters and key routing can be read
    // from it while the scene must stay empty.
    choose({});
    window().importFile();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialogTitle, "Import File(s)");
    ASSERT_EQ(dialogFilters.count(), 1);
    // Only the start is compared, because the list goes on with further suffixes.
    EXPECT_TRUE(dialogFilters.first().startsWith("Files (*.kl *.xkl *.svg *."))
        << dialogFilters.first().toStdString();
    EXPECT_FALSE(routingWhileAsked);
    EXPECT_FALSE(window().keyRoutingSuspended());
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(messages().isEmpty());

    // the upper-case suffix is no SVG to the importers
    choose({"one.svg", "two.SVG", "three.svg"});
    window().importFile();
    EXPECT_EQ(boxes(), 2);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_TRUE(messages().first().contains("two.SVG")) << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains("Unsupported file format"));
}

// Clip art whose whole drawing sits in a switch, which the import passes over: the user is
// told where the drawing is, and the scene, its gradients, the undo history and the changed
// mark stay as they were. A file without drawing is told too; drawing beside the switch comes.
TEST_F(ImportDialogs, AnSvgThatGivesNothingIsReportedAndAddsNothing)
{
    // The gradient is defined outside the switch, so an import that passed over the drawing but
    // kept its gradient would show in the gradient count.
    const QByteArray clipArt =
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>\n"
        " <defs><linearGradient id='sky'><stop offset='0' stop-color='#2060ff'/>"
        "<stop offset='1' stop-color='#ffffff'/></linearGradient></defs>\n"
        " <switch>\n"
        "  <foreignObject requiredExtensions='http://example.org/editor' width='1' height='1'>"
        "<editor:data xmlns:editor='http://example.org/editor'>private</editor:data>"
        "</foreignObject>\n"
        "  <g><rect width='64' height='40' fill='url(#sky)'/>"
        "<circle cx='32' cy='48' r='12' fill='#208020'/></g>\n"
        " </switch>\n"
        "</svg>\n";
    QByteArray besideTheSwitch = clipArt;
    // The closing tag occurs once, so the rectangle lands after the switch, at the end of the
    // drawing. Only the copy changes; clipArt keeps its text.
    besideTheSwitch.replace("</svg>", "<rect width='8' height='8'/></svg>");
    write(path("clip art.svg"), clipArt);
    write(path("title only.svg"),
          "<svg xmlns='http://www.w3.org/2000/svg'><title>A title</title></svg>");
    write(path("beside.svg"), besideTheSwitch);
    // shown, as the user sees it: each action ends its undo step and marks the project changed
    document().addVisibleScene(scene());
    // Also runs when an ASSERT leaves the test early, so the scene is taken off the visible list
    // before TearDown() clears the project.
    const auto hide = qScopeGuard([this] { document().removeVisibleScene(scene()); });
    window().setFileChangedSinceSaving(false);
    // Counts taken before the first import. A failed import has to leave both as they are, and the
    // one that works must add exactly one undo set.
    const int undoSets = scene()->getUndoRedoStack()->undoSetCount();
    const int gradients = scene()->getGradients().count();
    const struct
    {
        const char* file;
        QString message;
    } failures[] = {
        {"clip art.svg", ": its drawing is inside <switch>, which is not supported"},
        {"title only.svg", ": it holds no drawing"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.file);
        kelotest::clearShownMessages();
        choose({c.file});
        window().importFile();
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_EQ(kelotest::shownMessages().first().text.toStdString(),
                  ("Nothing could be imported from " + path(c.file) + c.message).toStdString());
        EXPECT_EQ(boxes(), 0);
        EXPECT_EQ(scene()->getGradients().count(), gradients);
        EXPECT_EQ(scene()->getUndoRedoStack()->undoSetCount(), undoSets);
        EXPECT_FALSE(window().fileChangedSinceSaving());
    }

    kelotest::clearShownMessages();
    choose({"beside.svg"});
    window().importFile();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // The rectangle beside the switch. The shapes inside the switch stay out here too, but as
    // something was imported, no message is shown.
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(scene()->getUndoRedoStack()->undoSetCount(), undoSets + 1);
    EXPECT_TRUE(window().fileChangedSinceSaving());
}

TEST_F(ImportDialogs, AProjectChosenForImportAddsItsScenesButNoBox)
{
    for (const QString name : {"other.kl", "other.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        // the open project with one more scene, saved without becoming its path
        Canvas* const added = document().createNewScene();
        added->prp_setName("Imported");
        // Counts what the file is about to hold, which includes the added scene and those of the
        // open project.
        const int saved = document().getScenes().count();
        window().saveFile(path(name), false);
        // The added scene is the last one, so this takes it out of the project again while the
        // file still has it.
        document().removeScene(document().getScenes().last());
        // Makes the fixture's scene active again, so a box imported by mistake would land where
        // boxes() counts it.
        document().setActiveScene(scene());
        const int scenes = document().getScenes().count();

        choose({name});
        window().importFile();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        // The first round saves 2 scenes, goes back to 1 and ends with 1 + 2 = 3. The second adds
        // one and saves 4, goes back to 3 and ends with 3 + 4 = 7.
        ASSERT_EQ(document().getScenes().count(), scenes + saved);
        EXPECT_EQ(document().getScenes().last()->prp_getName(), "Imported");
        EXPECT_EQ(boxes(), 0);
        EXPECT_EQ(document().getPath(), "");
    }
}

TEST_F(ImportDialogs, LinkFileLinksEachChosenFileAndReportsTheOneThatFails)
{
    // a stand-in for the linked SVG box, which comes with the media boxes
    QStringList linked;
    // install() hands back the factory that was in force, which is kept for the guard below.
    const auto old =
        MediaFactories::install(MediaFactories::Kind::svgLink, [&linked](const QString& file) {
            linked << QFileInfo(file).fileName();
            return SelfRef::sCreate<RectangleBox>();
        });
    // The installed factory refers to linked, so it has to be replaced before linked goes. The
    // guard is declared later and therefore runs first.
    const auto restore =
        qScopeGuard([old] { MediaFactories::install(MediaFactories::Kind::svgLink, old); });
    write(path("one.svg"), sSvg);
    write(path("two.png"), "");
    write(path("three.svg"), sSvg);

    choose({});
    window().linkFile();
    EXPECT_EQ(dialogTitle, "Link File");
    EXPECT_EQ(dialogFilters, QStringList{"Files (*.svg *.ora *.kra)"});
    EXPECT_FALSE(routingWhileAsked);
    EXPECT_TRUE(linked.isEmpty());

    choose({"one.svg", "two.png", "three.svg"});
    window().linkFile();
    // The refused file did not reach the factory, and the one after it still did.
    EXPECT_EQ(linked, QStringList({"one.svg", "three.svg"}));
    EXPECT_EQ(boxes(), 2);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_TRUE(messages().first().contains("Cannot link file format " + path("two.png")))
        << messages().first().toStdString();
}

TEST_F(ImportDialogs, ImportImageSequenceTakesTheChosenFolder)
{
    // a stand-in for the image-sequence box, which comes with the media boxes
    QStringList folders;
    const auto old = MediaFactories::install(MediaFactories::Kind::imageSequence,
                                             [&folders](const QString& folder) {
                                                 folders << folder;
                                                 return SelfRef::sCreate<RectangleBox>();
                                             });
    const auto restore =
        qScopeGuard([old] { MediaFactories::install(MediaFactories::Kind::imageSequence, old); });
    ASSERT_TRUE(QDir().mkpath(path("frames")));

    choose({});
    window().importImageSequence();
    EXPECT_EQ(dialogTitle, "Import Image Sequence");
    EXPECT_FALSE(routingWhileAsked);
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_EQ(boxes(), 0);

    // choose() quotes names and sets a folder for them, which suits several files. A folder is
    // picked by its full path, so chosenIn is emptied and chosen set directly.
    chosenIn.clear();
    chosen = path("frames");
    window().importImageSequence();
    // The folder reaches the factory once and as a whole, and what the factory returns becomes one
    // box in the scene.
    EXPECT_EQ(folders, QStringList{path("frames")});
    EXPECT_EQ(boxes(), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(ImportDialogs, AnImportedSoundPlaysInItsScenesMixFromTheStart)
{
    kelotest::makeSound(path("tone.wav"), kelotest::SoundSignal::sine, 44100, 2, 1.5);
    choose({"tone.wav"});
    window().importFile();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    SoundComposition* const composition = scene()->getSoundComposition();
    ASSERT_EQ(composition->sounds().count(), 1);
    const iValueRange heard = composition->sounds().first()->absSampleRange();
    // The sound begins with the scene, so the mix taken from the start can be held against the
    // file without a shift.
    EXPECT_EQ(heard.min, 0);
    const auto mix = kelotest::mixFromStart(*composition, path("tone.wav"), heard, 2);
    ASSERT_TRUE(mix.mixed);
    EXPECT_EQ(mix.frames, 2 * 44100);
    EXPECT_LT(mix.worst, 1e-5);
    // A small difference alone would also be found between silence and silence; this shows that
    // something is heard in the mix.
    EXPECT_GT(mix.loudest, 0.05);
}

TEST_F(WindowFiles, ImportingThreeFilesOfWhichTheSecondFailsImportsTheOthers)
{
    const auto writeOra = [this](const QString& name) {
        const auto text = std::make_shared<OraText>();
        // The layer carries the name of its file, so a.ora gives "from a", and the scene later
        // tells which files arrived and in what order.
        text->name = "from " + QFileInfo(name).baseName();
        OraImageQ image;
        image.width = image.height = 4;
        image.children = {text};
        CreatorOra::save(path(name), image, false);
    };
    writeOra("a.ora");
    // The suffix is right but the content is no archive, so this file fails when it is read and
    // not when it is chosen.
    write(path("b.ora"), "not an archive");
    writeOra("c.ora");
    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    // This hook takes the place of the fixture's for one command and answers with three quoted
    // names, whatever chosen holds. It is put back before the results are checked.
    const auto oldExec = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
        dialog.setDirectory(path(""));
        dialog.selectFile("\"a.ora\" \"b.ora\" \"c.ora\"");
        return int(QDialog::Accepted);
    });
    window().importFile();
    ModalHooks::sSetFileDialogHook(oldExec);

    // each file goes on top of those before it
    QStringList imported;
    for (const auto& box : scene->getCurrentGroup()->getContained()) {
        // An imported picture is a container with its layers inside. Anything else becomes the
        // text "not one layer", so an unexpected box shows in the comparison instead of crashing
        // the test.
        const auto layer = box->toContainerBox();
        imported << (layer && layer->getContained().count() == 1
                         ? layer->getContained().first()->prp_getName()
                         : "not one layer");
    }
    EXPECT_EQ(imported.join(", ").toStdString(), "from c, from a");
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(lastMessage().contains(path("b.ora"))) << lastMessage().toStdString();
}

namespace {

// The tree of a layout's canvas side as text: "V0.250(a,b)" for a split with its second
// child's share, "<scene or none>@m11,dx,dy" for a pane with its view.
QString canvasSide(WrapperNode* const node)
{
    if (const auto split = dynamic_cast<SplitWrapperNode*>(node)) {
        // A split is either vertical or horizontal, so one of these two is null and the other one
        // supplies the proportions.
        const auto v = dynamic_cast<VWidgetStackNode*>(split);
        const auto h = dynamic_cast<HWidgetStackNode*>(split);
        // With two children the second share is enough to describe the divider's place. value(1)
        // gives 0 instead of failing when the list is too short.
        const qreal share = v ? v->proportions().value(1) : h->proportions().value(1);
        return QString("%1%2(%3,%4)")
            .arg(v ? "V" : "H")
            .arg(share, 0, 'f', 3)
            .arg(canvasSide(split->firstChild()), canvasSide(split->secondChild()));
    }
    if (const auto pane = dynamic_cast<CanvasWrapperNode*>(node)) {
        const CanvasWindow* const view = pane->canvasWindow();
        // Null for a pane that shows no scene, which is printed as "none".
        const Canvas* const scene = view->getCurrentCanvas();
        const QMatrix m = view->getViewTransform();
        return QString("%1@%2,%3,%4")
            .arg(scene ? scene->prp_getName() : "none")
            .arg(m.m11())
            .arg(m.dx())
            .arg(m.dy());
    }
    // A node that is neither split nor pane, or null, shows as a mark in the text, so a comparison
    // with a valid tree fails visibly.
    return "?";
}

// A press, four moves with the button held and a release, as a hand drags: the moves
// follow the pointer also when the widget moves under it.
void drag(QWidget* const widget, const QPoint& from, const QPoint& to)
{
    const QPoint start = widget->mapToGlobal(from);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; step++) {
        // The path is fixed in global coordinates and divided into quarters: from (300, 200) to
        // (500, 320) the offsets are (50, 30), (100, 60), (150, 90) and (200, 120).
        const QPoint global = start + (to - from) * step / 4;
        // A move has no button of its own, but it lists the left one as held. Without that the
        // widget would take it for a pointer passing over and not for a drag.
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // Delivered at once, so a widget that moves with the drag is already in its new place when
        // the next step maps the pointer to it.
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier,
                        widget->mapFromGlobal(start + to - from));
}

// clicks the entry once its menu is up; the click that pops it up waits in the menu's loop
void clickWhenShown(QMenu* const menu, QAction* const entry, const int attempts)
{
    if (menu->isVisible())
        return QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                 menu->actionGeometry(entry).center());
    // Tries again every 10 ms as long as attempts are left; with 200 that is about 2 seconds,
    // after which nothing is clicked. The menu is the timer's context, so a pending try is dropped
    // if the menu is deleted.
    if (attempts > 0)
        QTimer::singleShot(10, menu, [=]() { clickWhenShown(menu, entry, attempts - 1); });
}

// clicks a button that pops a menu up, then the menu's entry of that text
void chooseFromMenu(QPushButton* const button, const QString& text)
{
    QMenu* const menu = button->menu();
    ASSERT_TRUE(menu);
    QAction* entry = nullptr;
    for (QAction* const action : menu->actions())
        if (action->text() == text)
            entry = action;
    ASSERT_TRUE(entry) << text.toStdString();
    // Started before the button is clicked. The first try finds the menu hidden and only sets the
    // timer, which then fires once the click has opened the menu.
    clickWhenShown(menu, entry, 200);
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickCorner(WidgetWrapperNode* const pane, QAction* const action)
{
    // The button is found by its action and not by its text or place. A missing one is recorded as
    // a failure, but the test goes on.
    for (QActionButton* const button : pane->cornerMenu()->findChildren<QActionButton*>())
        if (button->action() == action)
            return QTest::mouseClick(button, Qt::LeftButton);
    ADD_FAILURE() << "no button for " << action->text().toStdString();
}

} // namespace

// What a user does in a session, through the window only, comes back when the project is
// opened again from the welcome page.
TEST_F(WindowFiles, ASessionThroughTheWindowComesBackFromTheRecentList)
{
    LayoutHandler* const layouts = window().layoutHandler();
    // Gives null once a layout's root has been split, so what is needed from the pane, such as its
    // view, is fetched before that.
    const auto rootPane = [layouts](const int layout) {
        return dynamic_cast<CanvasWrapperNode*>(layouts->layoutAt(layout).fCanvas->child());
    };
    for (const QString name : {"film.kl", "film.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        // the fixture: two scenes, the first one's layout shown
        document().createNewScene()->prp_setName("First");
        document().createNewScene()->prp_setName("Second");
        layouts->setCurrent(1);
        window().saveFile(path(name));
        ASSERT_TRUE(window().closeProject());
        settle();

        chosen = path(name);
        // Without a project the window shows the welcome page. Its button opens the same kind of
        // file dialog, which the hook answers with chosen.
        QTest::mouseClick(buttonNamed(*window().welcomeDialog(), "Open..."), Qt::LeftButton);
        settle();
        // The welcome page has given way to the canvas area, so the clicks and keys below reach a
        // project.
        ASSERT_EQ(window().centralWidget(), static_cast<QWidget*>(window().centralArea()));
        ASSERT_EQ(layouts->currentIndex(), 1);
        Canvas* const first = document().getScenes().at(0).get();
        CanvasWindow* const view = rootPane(1)->canvasWindow();
        ASSERT_EQ(view->getCurrentCanvas(), first);

        // F7, a drag: a rectangle; the wheel zooms the view
        QTest::keyClick(&window(), Qt::Key_F7);
        drag(view, {300, 200}, {500, 320});
        ASSERT_EQ(first->getContainedBoxesCount(), 1);
        const auto rectangle = dynamic_cast<RectangleBox*>(first->getContainedBoxes().first());
        ASSERT_TRUE(rectangle);
        // The outline in the scene's coordinates, so the comparison after reopening covers the
        // rectangle's place as well as its size.
        const QRectF drawn = rectangle->getTotalTransform().mapRect(
            rectangle->getRelativePath(0).bounds().toQRectF());
        EXPECT_FALSE(drawn.isEmpty());
        // An angle of 120 is one notch of a usual wheel. The zoom moves the view away from how it
        // opened, so the saved layout has a scale and an offset that can be lost.
        QWheelEvent wheel(QPointF(100, 100), QPointF(view->mapToGlobal(QPoint(100, 100))), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        EXPECT_TRUE(window().windowTitle().endsWith("* - kelo"));

        // the pane split, its divider dragged up
        clickCorner(rootPane(1), rootPane(1)->cornerMenu()->splitVAction());
        const auto split = dynamic_cast<VWidgetStackNode*>(layouts->layoutAt(1).fCanvas->child());
        ASSERT_TRUE(split);
        settle();
        // Moves the divider up by 65 pixels, which makes the lower pane the larger one, so the
        // share that has to come back is not an even split.
        drag(split->resizers().at(0), {50, 5}, {50, -60});
        settle();
        EXPECT_GT(split->proportions().at(1), 0.5);

        // "+", renamed in the combo box, showing the first scene
        QTest::mouseClick(layouts->comboWidget()->findChild<QPushButton*>("addCanvasButton"),
                          Qt::LeftButton);
        QLineEdit* const edit = layouts->comboBox()->lineEdit();
        // Selects the whole old name, so the typed one replaces it and is not added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Storyboard");
        // The new layout is at index 0 and pushes the scenes' layouts back by one: the split one,
        // "First", is now at 2.
        chooseFromMenu(rootPane(0)->canvasMenuBar()->findChild<QPushButton*>(), "First");
        ASSERT_EQ(rootPane(0)->canvasWindow()->getCurrentCanvas(), first);

        QStringList names;
        QStringList sides;
        // Describes the layouts from the window as it is now, so the same code gives the text
        // before saving and after reopening.
        const auto readLayouts = [&]() {
            names.clear();
            sides.clear();
            for (int i = 0; i < layouts->count(); i++) {
                names << layouts->layoutAt(i).fName;
                sides << canvasSide(layouts->layoutAt(i).fCanvas->child());
            }
        };
        readLayouts();
        EXPECT_EQ(names, QStringList({"Storyboard", "Second", "First"}));
        ASSERT_EQ(document().getActiveScene(), first);
        // A copy is needed, because the second readLayouts() empties and refills sides.
        const QStringList savedSides = sides;

        // the scene menu took the activation: the key comes once the window has it back and
        // the menu's closing events are through, as a user's next key does
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        settle();
        QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(window().windowTitle(), name + " - kelo");
        ASSERT_TRUE(window().closeProject());
        settle();
        // The entries of the welcome page's recent list. Their visible text can be shortened to
        // fit, so the path is compared through fullText().
        const auto recent = window().welcomeDialog()->findChildren<ElidedButton*>();
        ASSERT_FALSE(recent.isEmpty());
        EXPECT_EQ(recent.first()->fullText(), path(name));
        QTest::mouseClick(recent.first(), Qt::LeftButton);
        settle();

        ASSERT_EQ(document().getScenes().count(), 2);
        Canvas* const reread = document().getScenes().at(0).get();
        EXPECT_EQ(reread->prp_getName(), "First");
        EXPECT_EQ(document().getScenes().at(1)->prp_getName(), "Second");
        ASSERT_EQ(reread->getContainedBoxesCount(), 1);
        const auto box = dynamic_cast<RectangleBox*>(reread->getContainedBoxes().first());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getTotalTransform().mapRect(box->getRelativePath(0).bounds().toQRectF()),
                  drawn);
        readLayouts();
        EXPECT_EQ(names, QStringList({"Storyboard", "Second", "First"}));
        // One comparison of texts covers the split and its share, the scene in each pane and the
        // zoom and offset of each view.
        EXPECT_EQ(sides, savedSides);
        EXPECT_EQ(layouts->currentIndex(), 0);
        EXPECT_EQ(layouts->comboBox()->currentText(), "Storyboard");
        EXPECT_EQ(document().getActiveScene(), reread);
        EXPECT_EQ(window().windowTitle(), name + " - kelo");
        ASSERT_TRUE(window().closeProject());
    }
}
