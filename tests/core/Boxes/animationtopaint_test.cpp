/*
 * Turns an image sequence into a paint object through the box's menu and checks which frames the
 * keys of the new object hold. The fixture writes a folder of frames whose colour gives their
 * number, answers the dialog with set values and collects the tasks the scheduler announces.
 * Copying runs as a task, so tests start it with create(), wait, and then read the keys back from
 * the pixels. An empty range and a cancelled task are checked as well.
 */
#include "Boxes/animationtopaint.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/paintbox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "typemenu.h"

#include "../nodialogs.h"
#include "support/kelotest.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The animation-to-paint dialog, answered with the values a test sets.
struct ScriptedDialogs : NoDialogs
{
    // Returning true stands for a confirmed dialog. The method is const and just hands out the
    // fields, so they must be set before the menu entry is triggered.
    bool execAnimationToPaint(const AnimationBox*, int& first, int& last,
                              int& increment) const override
    {
        first = fFirst;
        last = fLast;
        increment = fIncrement;
        return true;
    }

    int fFirst = 0;
    int fLast = 0;
    int fIncrement = 1;
};

// Frame n of the folder is red n x 8, so a painted key tells which frame it holds.
class AnimationToPaintTest : public ::testing::Test
{
protected:
    AnimationToPaintTest()
    {
        scene = document.createNewScene();
        scene->setCanvasSize(16, 16);
        // Thirty frames keep the red value within a byte: the last is 29 x 8 = 232. The numbers
        // are padded to two digits, so sorting by name keeps f02 before f10.
        for (int i = 0; i < 30; i++) {
            QImage frame(6, 4, QImage::Format_ARGB32_Premultiplied);
            frame.fill(QColor(i * 8, 0, 0));
            frame.save(dir.filePath(QString("f%1.png").arg(i, 2, 10, QChar('0'))));
        }
        box = SelfRef::sCreate<ImageSequenceBox>();
        box->setFolderPath(dir.path());
        scene->addContained(box);
        box->selectionChangeTriggered(false);
        connect();
    }
    // The body of the destructor runs before the members are destroyed, so the file handlers are
    // cleared while the document and the folder still exist.
    ~AnimationToPaintTest() override { FilesHandler::sInstance->clear(); }

    void connect()
    {
        // Connected before any test starts a copy, so no task is missed. The list holds guarded
        // pointers, which turn null when a task is deleted.
        QObject::connect(&scheduler, &TaskScheduler::complexTaskAdded, &scheduler,
                         [this](ComplexTask* task) { tasks << task; });
    }
    // "Create Paint Object..." with the dialog's values
    void create(int first, int last, int increment)
    {
        // The dialog is answered while the entry is being triggered, so its values are filled in
        // first.
        dialogs.fFirst = first;
        dialogs.fLast = last;
        dialogs.fIncrement = increment;
        QMenu qMenu;
        TypeMenu<Property> menu(&qMenu, scene, nullptr, box.get());
        box->setupCanvasMenu(&menu);
        for (const auto action : qMenu.actions()) {
            if (action->text() == "Create Paint Object...")
                action->trigger();
        }
    }
    PaintBox* paintBox() const
    {
        // Gives the first paint object in the scene or null, which is how the tests see whether
        // the result has been inserted yet.
        for (const auto each : scene->getContainedBoxes()) {
            if (const auto paint = each->toPaintBox())
                return paint;
        }
        return nullptr;
    }
    // scene frame of each key and the source frame its picture shows; -1 for an empty key
    static QList<QPair<int, int>> keys(PaintBox* paint)
    {
        QList<QPair<int, int>> result;
        AnimatedSurface* const surface = paint->getSurface();
        for (const auto key : surface->anim_getKeys()) {
            // The keys of an animated surface are handled as ASKey here, which gives access to the
            // painted surface of each key.
            const DrawableAutoTiledSurface& painted = static_cast<ASKey*>(key)->dSurface();
            const QImage image = painted.toImage(false).convertToFormat(QImage::Format_ARGB32);
            // the frame's top left pixel lies at the grid's zero tile
            const QPoint inside = painted.zeroTilePos() + QPoint(2, 2);
            // Stays -1 if the picture does not reach the point or is transparent there, as with an
            // empty key.
            int shown = -1;
            // Red 80 gives 80 / 8 = 10. Rounding allows for small colour changes: 77 to 83 still
            // count as frame 10.
            if (image.rect().contains(inside) && qAlpha(image.pixel(inside)))
                shown = qRound(image.pixelColor(inside).red() / 8.0);
            result << qMakePair(key->getRelFrame(), shown);
        }
        return result;
    }

    // The document is built with this scheduler, so it has to be declared before it.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    ScriptedDialogs dialogs;
    Canvas* scene = nullptr;
    qsptr<ImageSequenceBox> box;
    QList<QPointer<ComplexTask>> tasks;
    QTemporaryDir dir;
};

TEST_F(AnimationToPaintTest, CopiesTheFramesTheBoxShowsUpToTheLast)
{
    const struct
    {
        int first;
        int last;
        int increment;
        double stretch;
        // The scene frames that get a key, from first up to but not including last: 10 to 20 in
        // steps of 3 gives 10, 13, 16 and 19.
        QList<int> frames;
    } cases[] = {
        {10, 20, 1, 1, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {10, 20, 3, 1, {10, 13, 16, 19}},
        {10, 20, 1, 2, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const auto& each : cases) {
        // Gives each case its own number in a failure message: 11, 31 and 12.
        SCOPED_TRACE(each.increment * 10 + each.stretch);
        box->setStretch(each.stretch);
        create(each.first, each.last, each.increment);
        ASSERT_EQ(tasks.count(), 1);
        EXPECT_EQ(tasks.first()->name(), "Video to Paint");
        EXPECT_EQ(paintBox(), nullptr) << "inserted once all are copied";
        QList<int> progress;
        // Collects the progress values while the copy runs. Nothing is lost by connecting after
        // create(), as the copy is then still under way.
        QObject::connect(tasks.first(), &ComplexTask::finished,
                         [&progress](int value) { progress << value; });
        ASSERT_TRUE(kelotest::waitUntil([&]() { return paintBox(); }));
        // Progress is counted in scene frames and not in keys, so it ends at 10 even when an
        // increment of 3 makes four keys.
        EXPECT_EQ(progress.last(), each.last - each.first);
        QList<QPair<int, int>> expected;
        // Keys keep the scene frame, while the picture follows the stretch: at stretch 2, the key
        // at frame 10 holds source frame 5.
        for (const int frame : each.frames)
            expected << qMakePair(frame, box->getAnimationFrameForRelFrame(frame));
        EXPECT_EQ(keys(paintBox()), expected);
        // The next case checks that no paint object is there and that exactly one task was added,
        // so both are reset here.
        scene->removeContained(paintBox()->ref<BoundingBox>());
        tasks.clear();
    }
}

TEST_F(AnimationToPaintTest, EqualFirstAndLastInsertAtOnceWithOneEmptyKey)
{
    // The last frame is left out, so 10 to 10 holds nothing to copy. No task is started, and the
    // object is there as soon as create() returns.
    create(10, 10, 1);
    ASSERT_TRUE(paintBox());
    EXPECT_TRUE(tasks.isEmpty());
    EXPECT_EQ(keys(paintBox()), (QList<QPair<int, int>>{{10, -1}}));
}

TEST_F(AnimationToPaintTest, CanceledHalfwayInsertsNothing)
{
    create(0, 20, 1);
    ASSERT_EQ(tasks.count(), 1);
    const QPointer<ComplexTask> task = tasks.first();
    // Cancels from inside the task's own progress signal once 5 of 20 frames are reached. The
    // guarded pointer is copied into the lambda, which keeps the check valid if the task goes
    // away.
    QObject::connect(task, &ComplexTask::finished, [task](int value) {
        if (value >= 5 && task)
            task->cancel();
    });
    // A cancelled task may already be deleted when the condition is tested, so a null pointer
    // counts as finished too.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return !task || task->done(); }));
    // Work already handed out is allowed to end and pending events are delivered, so an object
    // inserted late would show up before the check.
    scheduler.waitTillFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(paintBox(), nullptr);
}

} // namespace
