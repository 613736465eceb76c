/*
 * Checks how a task passes its end on to the tasks and callbacks that wait for it. No scheduler or
 * worker thread takes part: each test steps its tasks by hand on its own thread, so states can be
 * read between any two steps. A source keeps the dependents, while a waiting task keeps a count of
 * unfinished sources. Finishing lowers that count, and canceling cancels the waiting task too.
 */
#include "tasktestutils.h"

#include "support/kelotest.h"

#include <gtest/gtest.h>

using namespace taskstest;

namespace {

// Tasks come from sCreate because addDependent throws for a dependent that no shared pointer owns,
// as UnownedDependentIsRefused shows.
stdsptr<CpuTask> newTask()
{
    return StdSelfRef::sCreate<CpuTask>();
}

// Drives a task through the states the scheduler would, without threads.
void process(kTask& task)
{
    task.aboutToProcess(Hardware::cpu);
    try {
        task.process();
    } catch (...) {
        // Stored instead of passed on, as finishedProcessing decides what a failure means:
        // canceled with a message, or left to a subclass that handles it. The catch takes any
        // type, since work may throw something like an int.
        task.setException(std::current_exception());
    }
    task.finishedProcessing();
}

} // namespace

TEST(kTaskBase, DependentTaskIsCountedOnceAndReleasedOnFinish)
{
    const auto source = newTask();
    const auto waiting = newTask();
    source->addDependent(waiting.get());
    // Adding the same pair again must not count twice: one finish lowers the count once, so a
    // count of 2 would stop at 1 and leave the task waiting forever.
    source->addDependent(waiting.get());
    EXPECT_EQ(waiting->unfinishedDependencies(), 1);
    EXPECT_FALSE(waiting->readyToBeProcessed());

    process(*source);
    EXPECT_EQ(source->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(source->afterProcessingCalls(), 1);
    EXPECT_EQ(waiting->unfinishedDependencies(), 0);
    EXPECT_EQ(source->dependentTaskCount(), 0);
}

TEST(kTaskBase, AddDependentOnEndedSource)
{
    const auto finished = newTask();
    process(*finished);
    const auto canceled = newTask();
    canceled->cancel();

    const auto a = newTask();
    // A source that has already finished leaves nothing to wait for, so the count stays 0 and the
    // task keeps its state.
    finished->addDependent(a.get());
    EXPECT_EQ(a->unfinishedDependencies(), 0);
    EXPECT_EQ(a->getState(), kTaskBase::CREATED);

    const auto b = newTask();
    // With a canceled source the cancellation reaches the newcomer inside addDependent itself, as
    // no later event would bring it.
    canceled->addDependent(b.get());
    EXPECT_EQ(b->getState(), kTaskBase::CANCELED);
    EXPECT_EQ(b->afterCanceledCalls(), 1);

    // Null is accepted silently; an exception here would fail the test.
    finished->addDependent(nullptr);
}

TEST(kTaskBase, UnownedDependentIsRefused)
{
    const auto source = newTask();
    // Lives on the stack, so no shared pointer owns it.
    CpuTask unowned;
    EXPECT_THROW(source->addDependent(&unowned), std::runtime_error);
    // The refusal has to leave the count untouched, or the task would wait for a source that never
    // recorded it.
    EXPECT_EQ(unowned.unfinishedDependencies(), 0);
}

TEST(kTaskBase, CallbackPairsRunByStateInOrder)
{
    struct Case
    {
        const char* name;
        // Each case sets just one of the two functions; the other is empty and is skipped by the
        // checks in the loop.
        std::function<void(CpuTask&)> endBefore; // applied before the pair is added
        std::function<void(CpuTask&)> endAfter;  // applied after
        QString expected;
    };
    const auto finish = [](CpuTask& t) { process(t); };
    const auto cancel = [](CpuTask& t) { t.cancel(); };
    const Case cases[] = {
        {"finished before", finish, nullptr, "f1f2"},
        {"canceled before", cancel, nullptr, "c1c2"},
        {"finished after", nullptr, finish, "f1f2"},
        {"canceled after", nullptr, cancel, "c1c2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString log;
        const auto task = newTask();
        if (c.endBefore)
            c.endBefore(*task);
        task->addDependent({[&]() { log += "f1"; }, [&]() { log += "c1"; }});
        // A pair with both halves empty must be passed over, since calling an empty std::function
        // throws. It sits between the real pairs to show that the second still runs: "f1f2", not
        // "f1".
        task->addDependent({nullptr, nullptr});
        task->addDependent({[&]() { log += "f2"; }, [&]() { log += "c2"; }});
        if (c.endAfter)
            c.endAfter(*task);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(task->dependentCallbackCount(), 0);
    }
}

TEST(kTaskBase, CancelWhileProcessingWaitsForTheTaskToComeBack)
{
    const auto task = newTask();
    const auto waiting = newTask();
    task->addDependent(waiting.get());
    task->aboutToProcess(Hardware::cpu);
    // While the task is processing, cancel only records a request; the state and the waiting task
    // change once finishedProcessing is called.
    task->cancel();
    EXPECT_EQ(task->getState(), kTaskBase::PROCESSING);
    EXPECT_TRUE(task->cancelRequested());
    EXPECT_EQ(waiting->getState(), kTaskBase::CREATED);

    task->finishedProcessing();
    EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
    EXPECT_FALSE(task->cancelRequested());
    EXPECT_EQ(task->afterCanceledCalls(), 1);
    EXPECT_EQ(task->afterProcessingCalls(), 0);
    EXPECT_EQ(waiting->getState(), kTaskBase::CANCELED);
}

TEST(kTaskBase, FailedProcessingIsReportedOnceOrLeftToTheSubclass)
{
    for (const bool handles : {false, true}) {
        SCOPED_TRACE(handles ? "handled" : "not handled");
        // Shown messages outlive a round, so they are cleared for the count of 1 below to belong
        // to this one.
        kelotest::clearShownMessages();
        const auto task = StdSelfRef::sCreate<CpuTask>([]() { RuntimeThrow("disk on fire"); });
        task->setHandlesException(handles);
        const auto waiting = newTask();
        task->addDependent(waiting.get());
        process(*task);
        if (handles) {
            EXPECT_EQ(task->getState(), kTaskBase::FINISHED);
            // The source reads FINISHED, yet its dependent is not released: the count stays 1 and
            // the exception stays stored for the subclass to deal with.
            EXPECT_EQ(waiting->unfinishedDependencies(), 1);
            EXPECT_TRUE(kelotest::shownMessages().isEmpty());
            EXPECT_TRUE(task->unhandledException());
        } else {
            EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
            EXPECT_EQ(waiting->getState(), kTaskBase::CANCELED);
            // An assert, because first() on an empty list is not allowed.
            ASSERT_EQ(kelotest::shownMessages().count(), 1);
            EXPECT_TRUE(kelotest::shownMessages().first().text.contains("disk on fire"));
            EXPECT_FALSE(task->unhandledException());
        }
        EXPECT_EQ(task->afterProcessingCalls(), 0);
    }
}

TEST(kTaskBase, FailureOfAnyKindIsReported)
{
    kelotest::clearShownMessages();
    // An int carries no what() text, so the message falls back to a general one.
    const auto task = StdSelfRef::sCreate<CpuTask>([]() { throw 42; });
    process(*task);
    EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Unknown error"));
}

TEST(kTaskBase, DestroyingAnUnfinishedSourceCancelsItsDependents)
{
    const auto waiting = newTask();
    bool canceledCalled = false;
    {
        // The only reference the test holds ends with this block, before the source was processed
        // or canceled.
        const auto source = newTask();
        source->addDependent(waiting.get());
        source->addDependent({nullptr, [&]() { canceledCalled = true; }});
    }
    EXPECT_EQ(waiting->getState(), kTaskBase::CANCELED);
    EXPECT_TRUE(canceledCalled);
}

TEST(kTaskBase, DestroyedDependentIsSkipped)
{
    for (const bool finish : {true, false}) {
        const auto source = newTask();
        {
            // Goes out of scope before the source ends, so both ways of ending meet a dependent
            // that the test no longer holds.
            const auto waiting = newTask();
            source->addDependent(waiting.get());
        }
        if (finish)
            process(*source);
        else
            source->cancel();
        EXPECT_EQ(source->dependentTaskCount(), 0);
    }
}

TEST(kTaskBase, MovedDependentsWaitForTheNewSource)
{
    const auto oldSource = newTask();
    const auto newSource = newTask();
    const auto waiting = newTask();
    int finishedCalls = 0;
    oldSource->addDependent(waiting.get());
    oldSource->addDependent({[&]() { finishedCalls++; }, nullptr});
    oldSource->moveDependent(newSource.get());
    EXPECT_EQ(oldSource->dependentTaskCount(), 0);
    EXPECT_EQ(oldSource->dependentCallbackCount(), 0);

    // The old source has nothing left to release, so the count stays 1; only the new source brings
    // it to 0 and runs the moved callback.
    process(*oldSource);
    EXPECT_EQ(waiting->unfinishedDependencies(), 1);
    process(*newSource);
    EXPECT_EQ(waiting->unfinishedDependencies(), 0);
    EXPECT_EQ(finishedCalls, 1);
}
