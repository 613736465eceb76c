/*
 * Checks calls that are put off with SimpleTask and run in order by sProcessAll. The queue is
 * static and shared, so each test drains it before it ends, while the locals its lambdas capture
 * still exist. SimpleTaskScheduler builds on this by folding repeated requests into one call.
 */
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/simpletaskscheduler.h"
#include "exceptions.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

TEST(SimpleTask, RunsInOrderIncludingCallsScheduledMeanwhile)
{
    QStringList log;
    SimpleTask::sSchedule([&]() {
        log << "a";
        // Queued while "a" runs, so it lands behind "b", yet the same sProcessAll still reaches
        // it.
        SimpleTask::sSchedule([&]() { log << "c"; });
    });
    SimpleTask::sSchedule([&]() { log << "b"; });
    SimpleTask::sProcessAll();
    EXPECT_EQ(log, QStringList({"a", "b", "c"}));
    EXPECT_EQ(SimpleTask::sPendingCount(), 0);
    SimpleTask::sProcessAll();
    EXPECT_EQ(log.count(), 3);
}

TEST(SimpleTask, FailureIsReportedAndTheBatchGoesOn)
{
    kelotest::clearShownMessages();
    QStringList log;
    SimpleTask::sSchedule([]() { RuntimeThrow("deferred failure"); });
    // An empty call counts as a failure as well, which makes two messages with the one above, and
    // does not stop the call after it.
    SimpleTask::sSchedule(nullptr);
    SimpleTask::sSchedule([&]() { log << "after"; });
    SimpleTask::sProcessAll();
    EXPECT_EQ(log, QStringList({"after"}));
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("deferred failure"));
}

TEST(SimpleTask, ContextedCallIsSkippedOnceTheContextIsGone)
{
    int calls = 0;
    auto context = new QObject;
    SimpleTask::sScheduleContexted(context, [&]() { calls++; });
    SimpleTask::sScheduleContexted(context, [&]() { calls++; });
    delete context;
    auto kept = std::make_unique<QObject>();
    // Adds 10 where the others add 1, so the total tells who ran: 10 means only this call, 12
    // would mean all three.
    SimpleTask::sScheduleContexted(kept.get(), [&]() { calls += 10; });
    SimpleTask::sProcessAll();
    EXPECT_EQ(calls, 10);
}

TEST(SimpleTaskScheduler, RunsOncePerBatchAndCanBeScheduledAgain)
{
    int calls = 0;
    SimpleTaskScheduler scheduler([&]() { calls++; });
    scheduler.schedule();
    scheduler.schedule();
    scheduler.schedule();
    EXPECT_TRUE(scheduler.scheduled());
    SimpleTask::sProcessAll();
    EXPECT_EQ(calls, 1);
    // The flag must be down once the call has run, or the next schedule() would be taken for a
    // repeat and dropped.
    EXPECT_FALSE(scheduler.scheduled());
    scheduler.schedule();
    SimpleTask::sProcessAll();
    EXPECT_EQ(calls, 2);
}

TEST(SimpleTaskScheduler, DestroyedSchedulerSkipsItsCall)
{
    int calls = 0;
    {
        SimpleTaskScheduler scheduler([&]() { calls++; });
        // The request is still queued when the scheduler is destroyed, so draining must not run
        // its function.
        scheduler.schedule();
    }
    SimpleTask::sProcessAll();
    EXPECT_EQ(calls, 0);
}
