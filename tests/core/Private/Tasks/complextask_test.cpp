/*
 * Tests how a group of tasks counts progress, finishes, is canceled and follows the tasks and
 * groups added to it. StepGroup supplies the step that runs when a followed task finishes, and Spy
 * counts the signals sent. Most cases finish or cancel tasks by hand, without a scheduler; the
 * last one lets a scheduler run empty tasks and checks its list of groups.
 */
#include "tasktestutils.h"

#include "Private/Tasks/complextask.h"
#include "Private/Tasks/taskscheduler.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

using namespace taskstest;

namespace {

// Counts its steps; each step may run a function given by the test.
class StepGroup : public ComplexTask
{
public:
    StepGroup(const int finishValue) : ComplexTask(finishValue, "steps") {}
    void nextStep() override
    {
        mSteps++;
        if (onStep)
            onStep();
    }
    int steps() const { return mSteps; }
    std::function<void()> onStep;

private:
    int mSteps = 0;
};

// Counts the emissions of one signal, keeping the last int argument.
struct Spy
{
    template <typename Sender, typename Signal> Spy(Sender* sender, Signal signal)
    {
        // The lambda holds this and the connection has no context object to end it, so a spy must
        // stay at its address for as long as the sender may emit.
        QObject::connect(sender, signal, [this](auto... args) {
            mCount++;
            storeLast(args...);
        });
    }
    int count() const { return mCount; }
    int last() const { return mLast; }

private:
    // The overload is chosen by the signal's arguments: none and pointers are ignored, an int is
    // kept.
    void storeLast() {}
    void storeLast(const int value) { mLast = value; }
    template <typename T> void storeLast(T*) {}

    int mCount = 0;
    int mLast = 0;
};

qsptr<StepGroup> newGroup(const int finishValue)
{
    return qsptr<StepGroup>(new StepGroup(finishValue));
}

} // namespace

TEST(ComplexTask, EmitsProgressThenCompletesOnce)
{
    const auto group = newGroup(3);
    Spy finished(group.get(), &ComplexTask::finished);
    Spy finishedAll(group.get(), &ComplexTask::finishedAll);
    const auto waiting = StdSelfRef::sCreate<CpuTask>();
    group->addDependent(waiting.get());

    EXPECT_FALSE(group->setValue(1));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finishedAll.count(), 0);
    // Passing the finish value completes the group too: 5 against 3. The last value reported is 5,
    // not capped to 3.
    EXPECT_TRUE(group->setValue(5));
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.last(), 5);
    EXPECT_EQ(finishedAll.count(), 1);
    EXPECT_EQ(group->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(waiting->unfinishedDependencies(), 0);

    // Once complete, the group ignores further values and a later cancel.
    EXPECT_FALSE(group->setValue(6));
    EXPECT_EQ(finished.count(), 2);
    group->cancel();
    EXPECT_EQ(group->getState(), kTaskBase::FINISHED);
}

TEST(ComplexTask, CancelsOnceAndTakesItsDependentsAlong)
{
    const auto group = newGroup(2);
    Spy canceled(group.get(), &ComplexTask::canceled);
    const auto waiting = StdSelfRef::sCreate<CpuTask>();
    group->addDependent(waiting.get());
    group->cancel();
    // The second cancel must not emit again.
    group->cancel();
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(waiting->getState(), kTaskBase::CANCELED);
    EXPECT_FALSE(group->setValue(2));
}

TEST(ComplexTask, FollowsItsTasksAndSubGroups)
{
    // The finish value is far above what is reached here, and these steps never call setValue(),
    // so the group stays open while steps are counted.
    const auto group = newGroup(10);
    // Already finished: the step runs during the call.
    const auto done = StdSelfRef::sCreate<CpuTask>();
    done->finishedProcessing();
    group->addTask(done);
    EXPECT_EQ(group->steps(), 1);

    const auto sub = newGroup(1);
    group->addTask(sub);
    sub->setValue(1);
    EXPECT_EQ(group->steps(), 2);

    Spy canceled(group.get(), &ComplexTask::canceled);
    const auto pending = StdSelfRef::sCreate<CpuTask>();
    group->addTask(pending);
    pending->cancel();
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(group->done());
}

TEST(ComplexTask, DestroyedGroupIgnoresItsTasks)
{
    // The task outlives the group, so it finishes when the group that followed it is gone.
    const auto task = StdSelfRef::sCreate<CpuTask>();
    {
        const auto group = newGroup(2);
        group->onStep = []() { ADD_FAILURE() << "step of a destroyed group"; };
        group->addTask(task);
    }
    task->finishedProcessing();
    EXPECT_EQ(task->getState(), kTaskBase::FINISHED);
}

TEST(ComplexTask, EmptyTaskAdvancesThroughTheSchedulerAndClearCancels)
{
    TaskScheduler scheduler(2);
    const auto group = newGroup(3);
    int value = 0;
    // Each step raises the value and adds the next empty task until the value is reached: 1 and 2
    // add another, 3 completes the group and stops the chain.
    group->onStep = [&]() {
        if (group->setValue(++value))
            return;
        group->addEmptyTask();
    };
    scheduler.addComplexTask(group);
    EXPECT_EQ(scheduler.complexTasks().count(), 1);
    // Starts the chain; without a first task no step would run.
    group->addEmptyTask();
    ASSERT_TRUE(waitUntil([&]() { return group->done(); }));
    EXPECT_EQ(group->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(scheduler.complexTasks().isEmpty());

    // A followed task dropped by clearTasks cancels its group.
    const auto second = newGroup(2);
    scheduler.addComplexTask(second);
    const auto never = StdSelfRef::sCreate<CpuTask>();
    const auto followed = StdSelfRef::sCreate<CpuTask>();
    // never is not queued or finished, so followed stays queued until clearTasks() drops it.
    never->addDependent(followed.get());
    followed->queTask();
    second->addTask(followed);
    Spy canceled(second.get(), &ComplexTask::canceled);
    scheduler.clearTasks();
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(scheduler.complexTasks().isEmpty());

    // A group already complete is not listed.
    const auto complete = newGroup(1);
    complete->setValue(1);
    Spy added(&scheduler, &TaskScheduler::complexTaskAdded);
    scheduler.addComplexTask(complete);
    EXPECT_EQ(added.count(), 0);
}
