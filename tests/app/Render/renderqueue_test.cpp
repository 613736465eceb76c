#include "app/renderfixture.h"

#include "Private/Tasks/taskscheduler.h"
#include "Render/renderqueue.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"

#include <QSignalSpy>

namespace {

QStringList destinations(const RenderQueue& queue)
{
    QStringList names;
    for (const RenderInstanceSettings* const job : queue.jobs())
        names << job->getOutputDestination();
    return names;
}

// The queue's part of a project read: what stays of the jobs there before and of those the
// read added.
TEST(RenderQueueReadGuard, TakesBackOrDropsJobs)
{
    using Old = RenderQueue::ReadGuard::Old;
    const struct
    {
        const char* name;
        Old old;
        bool committed;
        QStringList kept;
    } cases[] = {
        {"a failed read beside", Old::kept, false, {"before"}},
        {"a read beside", Old::kept, true, {"before", "read"}},
        {"a failed read in place", Old::dropped, false, {"before"}},
        {"a read in place", Old::dropped, true, {"read"}},
    };
    for (const auto& c : cases) {
        RenderQueue queue(nullptr);
        queue.createJob(nullptr)->setOutputDestination("before");
        QSignalSpy removed(&queue, &RenderQueue::jobRemoved);
        {
            RenderQueue::ReadGuard guard(queue, c.old);
            queue.createJob(nullptr)->setOutputDestination("read");
            if (c.committed)
                guard.commit();
        }
        EXPECT_EQ(destinations(queue), c.kept) << c.name;
        EXPECT_EQ(removed.count(), 2 - c.kept.count()) << c.name;
    }
}

class RenderQueueTest : public RenderFixture
{
protected:
    bool waitForIdle(const RenderQueue& queue)
    {
        const bool idle = kelotest::waitUntil(
            [&] {
                return queue.runState() == RenderQueue::RunState::idle &&
                       !VideoEncoder::sEncoding();
            },
            60000);
        TaskScheduler::sInstance->waitTillFinished();
        return idle;
    }
};

// A run whose job the handler cannot take, since another render runs, ends at once with
// the job back to none rather than waiting for ever; the next run renders it and unchecks
// it.
TEST_F(RenderQueueTest, ARunThatCannotStartEndsAndTheNextRendersTheJob)
{
    RenderInstanceSettings* const other = newJob(qtrleOutput(), path("other.mov"));
    RenderQueue queue(handler);
    RenderInstanceSettings* const job = queue.createJob(scene);
    job->setOutputSettings(qtrleOutput());
    job->setOutputDestination(path("queued.mov"));
    ASSERT_TRUE(handler->renderFromSettings(other));
    queue.render();
    EXPECT_EQ(queue.runState(), RenderQueue::RunState::idle);
    EXPECT_EQ(job->getCurrentState(), RenderState::none);
    EXPECT_TRUE(queue.isChecked(job));
    ASSERT_TRUE(waitForIdle(queue));
    EXPECT_EQ(other->getCurrentState(), RenderState::finished);

    QList<RenderQueue::RunState> states;
    QObject::connect(&queue, &RenderQueue::runStateChanged,
                     [&states](RenderQueue::RunState state) { states << state; });
    queue.render();
    ASSERT_TRUE(waitForIdle(queue));
    EXPECT_EQ(job->getCurrentState(), RenderState::finished);
    EXPECT_FALSE(queue.isChecked(job));
    EXPECT_EQ(states, QList<RenderQueue::RunState>({RenderQueue::RunState::starting,
                                                    RenderQueue::RunState::rendering,
                                                    RenderQueue::RunState::idle}));
    EXPECT_EQ(entries(), QStringList({"other.mov", "queued.mov"}));
}

// A run whose job's scene is deleted while it renders goes on at once with the next job:
// the one whose scene went says so, the next renders whole.
TEST_F(RenderQueueTest, ARunGoesOnPastAJobWhoseSceneIsDeleted)
{
    Canvas* const doomed = newScene({{0, 10.}, {kLastFrame, 54.}});
    doomed->prp_setName("Doomed");
    document().setActiveScene(doomed);
    RenderQueue queue(handler);
    RenderInstanceSettings* const first = queue.createJob(doomed);
    first->setOutputSettings(qtrleOutput());
    first->setOutputDestination(path("doomed.mov"));
    RenderInstanceSettings* const second = queue.createJob(scene);
    second->setOutputSettings(qtrleOutput());
    second->setOutputDestination(path("next.mov"));
    QObject::connect(first, &RenderInstanceSettings::renderFrameChanged, [](int f) {
        if (f == 5)
            deleteActiveSceneLater();
    });
    queue.render();
    const bool idle = waitForIdle(queue);
    // a run that waits is stopped, so that the next test finds the encoder free
    if (!idle) {
        queue.stopRendering();
        waitForIdle(queue);
    }
    ASSERT_TRUE(idle) << "the run waited for the deleted scene";
    EXPECT_EQ(first->getCurrentState(), RenderState::error);
    EXPECT_EQ(first->getRenderError(), "The scene \"Doomed\" was deleted while it rendered");
    EXPECT_EQ(second->getCurrentState(), RenderState::finished);
    EXPECT_EQ(entries(), QStringList({"next.mov"}));
}

} // namespace
