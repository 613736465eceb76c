/*
 * Follows the link between boxes and the handlers of the files they show, from assigning a path
 * through deletion, undo, redo and reload. Boxes hold a FileHandlerObjRef, which gets its handler
 * from the registry FilesHandler::sInstance; a handler's user count covers the boxes that are in
 * the scene, not those merely holding a reference. The fixture starts with its linked boxes
 * outside the scene, and tests move them into groups as needed. Questions to the user go to a hook
 * that records them and returns a preset answer. The registry is shared, so the fixture empties it
 * at the end.
 */
#include "Boxes/containerbox.h"
#include "FileCacheHandlers/filehandlerobjref.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/svgfilecachehandler.h"
#include "FileCacheHandlers/videofilehandler.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "core/Boxes/testbox.h"
#include "core/signalcounter.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the handler already registered for the path or registers a new one, so boxes assigned
// the same path end up sharing it.
SvgFileCacheHandler* svgGetter(const QString& path)
{
    return FilesHandler::sInstance->getFileHandler<SvgFileCacheHandler>(path);
}

// A box that shows a file, telling how often it heard of its handler.
class LinkedBox : public TestBox
{
public:
    LinkedBox()
        : mRef(
              this, &svgGetter, [this](SvgFileCacheHandler*) { assigned++; },
              [this](ConnContext& conns, SvgFileCacheHandler* handler) {
                  // The connection goes into the context handed in by the reference, so the box
                  // keeps none of its own to manage.
                  conns << connect(handler, &FileCacheHandler::reloaded, this,
                                   [this]() { reloads++; });
              })
    {
    }

    FileHandlerObjRef<SvgFileCacheHandler> mRef;
    // Counts letting go of a handler as well as getting one.
    int assigned = 0;
    int reloads = 0;
};

class FileReferences : public ::testing::Test
{
protected:
    FileReferences()
    {
        scene = document.createNewScene();
        for (auto& group : groups) {
            group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
            scene->addContained(group);
            // an emptied group leaves its parent
            group->addContained(SelfRef::sCreate<TestBox>());
        }
        for (auto& box : boxes)
            box = SelfRef::sCreate<LinkedBox>();
        // undo sets close on visible scenes
        document.addVisibleScene(scene);
        // Keeps the previous hook for the destructor. `answer` is read at each question, so a test
        // can change it between steps.
        oldQuestion =
            ModalHooks::sSetQuestionHook([this](QWidget*, const QString& title, const QString& text,
                                                const QStringList& buttons, int defaultButton) {
                questions << title + ": " + text + " [" + buttons.join("|") + "] " +
                                 QString::number(defaultButton);
                return answer;
            });
        // Ends the setup as an action of its own, so that undoing a test's step does not reach
        // back into it.
        document.actionFinished();
    }
    ~FileReferences() override
    {
        // The hook captures this fixture and must not outlive it.
        ModalHooks::sSetQuestionHook(oldQuestion);
        // Members are destroyed after this body, so the document and the boxes still exist while
        // their handlers go.
        FilesHandler::sInstance->clear();
    }

    // Only looks the handler up. getFileHandler() would register a new one and so hide a deletion
    // from the counts.
    SvgFileCacheHandler* handler() const
    {
        return FilesHandler::sInstance->findFileHandler<SvgFileCacheHandler>(path);
    }
    // -1 sets a missing handler apart from one that is registered but has no users in the scene,
    // as after the first step below.
    int users() const { return handler() ? handler()->userCount() : -1; }
    int registered() const { return FilesHandler::sInstance->handlers().count(); }

    const QString path = "/no/such/picture.svg";
    // Declared before the document, which takes it on construction, and so destroyed after it.
    TaskScheduler scheduler{1};
    Document document{scheduler};
    Canvas* scene = nullptr;
    qsptr<ContainerBox> groups[2];
    qsptr<LinkedBox> boxes[3];
    QStringList questions;
    // Index of the chosen button: 0 is Cancel, 1 is Delete.
    int answer = 1;
    ModalHooks::QuestionHook oldQuestion;
};

TEST_F(FileReferences, CountUsersInTheSceneThroughChangesDeletionUndoAndRedo)
{
    // Becomes null by itself once the handler is destroyed.
    QPointer<SvgFileCacheHandler> deleted;
    // The rows run in order on the same boxes, each starting from the state the previous one left.
    const struct Step
    {
        const char* what;
        std::function<void()> act;
        // -1: no handler for the path
        int users;
        int registered;
    } steps[] = {
        {"assigned outside the scene", [&]() { boxes[0]->mRef.assignPath(path); }, 0, 1},
        {"put into a group", [&]() { groups[0]->addContained(boxes[0]); }, 1, 1},
        {"moved to another group", [&]() { groups[1]->addContained(boxes[0]); }, 1, 1},
        {"taken out", [&]() { boxes[0]->removeFromParent_k(); }, 0, 1},
        {"assigned again, the same handler", [&]() { boxes[0]->mRef.assign(handler()); }, 0, 1},
        {"two in the scene share one handler",
         [&]() {
             boxes[1]->mRef.assignPath(path);
             groups[0]->addContained(boxes[0]);
             groups[1]->addContained(boxes[1]);
         },
         2, 1},
        {"delete cancelled",
         [&]() {
             answer = 0;
             EXPECT_FALSE(handler()->deleteAction());
         },
         2, 1},
        {"deleted",
         [&]() {
             answer = 1;
             // Fetched before the deletion, since the lookup finds nothing afterwards.
             deleted = handler();
             EXPECT_TRUE(handler()->deleteAction());
         },
         -1, 0},
        {"undone: both back on one new handler", [&]() { scene->undo(); }, 2, 1},
        {"redone", [&]() { scene->redo(); }, -1, 0},
    };
    // Closing an action per row lets the single undo() bring back both boxes of the deletion,
    // taking users from -1 to 2.
    for (const Step& step : steps) {
        step.act();
        // each step is one user action
        document.actionFinished();
        EXPECT_EQ(users(), step.users) << step.what;
        EXPECT_EQ(registered(), step.registered) << step.what;
    }
    // The undo made a new handler instead of reviving this one.
    EXPECT_EQ(deleted, nullptr) << "the deleted handler is gone";
    EXPECT_EQ(boxes[0]->getParentGroup(), nullptr);
    EXPECT_EQ(boxes[1]->getParentGroup(), nullptr);
    EXPECT_EQ(boxes[0]->mRef.fileHandler(), nullptr);
    // The five are the first path, the same handler again, the deletion, its undo and the redo.
    EXPECT_EQ(boxes[0]->assigned, 5) << "each assignment and each let go told the box";
    EXPECT_EQ(questions.count(), 2) << "asked while the file had users, not on redo";
}

TEST_F(FileReferences, DeleteAsksWithTheUsersAndThePathAndCancelKeepsAll)
{
    for (int i = 0; i < 3; i++) {
        boxes[i]->mRef.assignPath(path);
        groups[0]->addContained(boxes[i]);
    }
    const auto removed = countOf(FilesHandler::sInstance, &FilesHandler::removedCacheHandler);
    answer = 0;
    EXPECT_FALSE(handler()->deleteAction());
    ASSERT_EQ(questions.count(), 1);
    // The 3 is the handler's user count; the closing 0 makes Cancel the default button.
    EXPECT_EQ(questions.first(), "Delete: Are you sure you want to delete 3 object(s) referencing "
                                 "\"" +
                                     path + "\"? [Cancel|Delete] 0");
    EXPECT_EQ(users(), 3);
    // The 1 is the plain TestBox that the constructor put into the group.
    EXPECT_EQ(groups[0]->getContained().count(), 1 + 3);
    EXPECT_EQ(*removed, 0);
}

TEST_F(FileReferences, OnePathAsTwoTypesGetsTwoHandlers)
{
    const auto added = countOf(FilesHandler::sInstance, &FilesHandler::addedCacheHandler);
    const auto svg = FilesHandler::sInstance->getFileHandler<SvgFileCacheHandler>(path);
    const auto video = FilesHandler::sInstance->getFileHandler<VideoFileHandler>(path);
    ASSERT_TRUE(svg && video);
    // Handlers are told apart by type as well as path; the casts give both pointers a common type
    // to compare.
    EXPECT_NE(static_cast<FileCacheHandler*>(svg), static_cast<FileCacheHandler*>(video));
    EXPECT_EQ(FilesHandler::sInstance->getFileHandler<SvgFileCacheHandler>(path), svg);
    EXPECT_EQ(FilesHandler::sInstance->getFileHandler<VideoFileHandler>(path), video);
    // Still 2, as asking again for either type added nothing.
    EXPECT_EQ(*added, 2);
    EXPECT_EQ(video->getDataHandler(), nullptr) << "a missing video has no data";
    EXPECT_TRUE(video->fileMissing());
}

TEST_F(FileReferences, ClearingTheRegistryKeepsTheReferencesPath)
{
    boxes[0]->mRef.assignPath(path);
    groups[0]->addContained(boxes[0]);
    const auto removed = countOf(FilesHandler::sInstance, &FilesHandler::removedCacheHandler);
    FilesHandler::sInstance->clear();
    EXPECT_EQ(*removed, 1);
    EXPECT_EQ(boxes[0]->mRef.fileHandler(), nullptr);
    EXPECT_EQ(boxes[0]->mRef.path(), path);
    // Reading the handler and the path from the reference did not register a new handler.
    EXPECT_EQ(registered(), 0);
}

TEST_F(FileReferences, ReloadAndSamePathReachTheBoxesOnlyWhenSomethingHappens)
{
    boxes[0]->mRef.assignPath(path);
    const auto paths = countOf(handler(), &FileCacheHandler::pathChanged);
    handler()->setPath(path);
    EXPECT_EQ(*paths, 0);
    handler()->reloadAction();
    // The reload travels from the handler's signal through the connection made in LinkedBox, once
    // per call.
    EXPECT_EQ(boxes[0]->reloads, 1);
    // This handler was created directly and never registered, so there is nothing to remove.
    EXPECT_FALSE(
        FilesHandler::sInstance->removeFileHandler(SelfRef::sCreate<SvgFileCacheHandler>()));
}

} // namespace
