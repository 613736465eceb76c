/*
 * Feeds MemoryHandler verdicts, a button click and RAM readings, and checks which signals it
 * emits, which cache entries it frees and how often it wants memory checked. SignalLog keeps the
 * order of the signals, FakeContainer the order of freeing. The handler is reachable as
 * MemoryHandler::sInstance until it is destroyed, so each test builds its own before any
 * containers or widgets.
 */
#include "memoryhandler.h"

#include "CacheHandlers/cachecontainer.h"
#include "GUI/hardwareusagewidget.h"
#include "GUI/usagewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "support/kelotest.h"
#include "support/qtprinters.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The handler's signals in the order they came.
class SignalLog
{
public:
    explicit SignalLog(MemoryHandler& handler)
    {
        record(handler, &MemoryHandler::enteredCriticalState, "entered");
        record(handler, &MemoryHandler::allMemoryUsed, "allUsed");
        record(handler, &MemoryHandler::memoryFreed, "freed");
        record(handler, &MemoryHandler::finishedCriticalState, "finished");
    }
    // Empties the log as it hands it over, so each call returns just the signals since the one
    // before.
    QStringList take() { return std::exchange(mNames, {}); }

private:
    template <class Signal> void record(MemoryHandler& handler, Signal signal, const char* name)
    {
        // Qt lets a lambda take fewer arguments than the signal has, so one template serves
        // signals with different parameters.
        QObject::connect(&handler, signal, [this, name] { mNames << name; });
    }
    QStringList mNames;
};

// A cache entry that records when it is freed.
class FakeContainer : public CacheContainer
{
public:
    // Keeps a reference to the caller's list, which must outlive the container.
    FakeContainer(const QString& name, qint64 bytes, QStringList& freed)
        : mName(name), mBytes(bytes), mFreed(freed)
    {
    }
    qint64 getByteCount() override { return mBytes; }
    void noDataLeft_k() override { mFreed << mName; }

private:
    const QString mName;
    const qint64 mBytes;
    QStringList& mFreed;
};

} // namespace

TEST(MemoryHandler, EachVerdictSetsThePeriodAndTheSignals)
{
    // The steps run on one handler, so each result depends on the state left by the step before.
    // LOW with a byte to free and nothing to give up leaves the handler critical, at 500 ms. The
    // CRITICAL verdicts right after it keep 500, while the last row's, coming from NORMAL, sets
    // 250. "finished" marks leaving the critical state, so a second NORMAL emits nothing.
    const struct
    {
        MemoryState state;
        qint64 bytes;
        int periodMs;
        QStringList signalNames;
    } steps[] = {
        {LOW_MEMORY_STATE, 0, 500, {}},
        {VERY_LOW_MEMORY_STATE, 0, 250, {}},
        {CRITICAL_MEMORY_STATE, 0, 250, {}},
        {VERY_LOW_MEMORY_STATE, 0, 250, {"finished"}},
        {NORMAL_MEMORY_STATE, 0, 1000, {}},
        // the list is empty: nothing can be freed
        {LOW_MEMORY_STATE, 1, 500, {"entered", "allUsed", "freed"}},
        {CRITICAL_MEMORY_STATE, 1, 500, {"entered", "allUsed", "freed"}},
        {CRITICAL_MEMORY_STATE, 1, 500, {"entered", "allUsed", "freed"}},
        {NORMAL_MEMORY_STATE, 0, 1000, {"finished"}},
        {NORMAL_MEMORY_STATE, 0, 1000, {}},
        {CRITICAL_MEMORY_STATE, 1, 250, {"entered", "allUsed", "freed"}},
    };
    MemoryHandler handler;
    EXPECT_EQ(MemoryHandler::sInstance, &handler);
    EXPECT_EQ(handler.checkPeriodMs(), 1000);
    SignalLog log(handler);
    int i = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        handler.freeMemory(step.state, longB(step.bytes));
        EXPECT_EQ(handler.checkPeriodMs(), step.periodMs);
        EXPECT_EQ(log.take(), step.signalNames);
    }
    EXPECT_EQ(handler.state(), CRITICAL_MEMORY_STATE);
}

TEST(MemoryHandler, FreesTheLeastRecentlyUsedFirstUntilEnoughIsFree)
{
    MemoryHandler handler;
    SignalLog log(handler);
    QStringList freed;
    const auto a = StdSelfRef::sCreate<FakeContainer>("a", 100, freed);
    const auto b = StdSelfRef::sCreate<FakeContainer>("b", 100, freed);
    const auto c = StdSelfRef::sCreate<FakeContainer>("c", 100, freed);
    // Moves a behind b and c. A request for 150 bytes then frees b (100 so far) and c (200), and a
    // survives.
    a->updateInMemoryManagment(); // used last

    handler.freeMemory(LOW_MEMORY_STATE, longB(150));
    EXPECT_EQ(freed, QStringList({"b", "c"}));
    EXPECT_EQ(log.take(), QStringList{"freed"});
    EXPECT_EQ(handler.state(), LOW_MEMORY_STATE);

    // Only a's 100 bytes remain, short of 150, so the handler turns critical although the verdict
    // was LOW.
    handler.freeMemory(LOW_MEMORY_STATE, longB(150));
    EXPECT_EQ(freed, QStringList({"b", "c", "a"}));
    EXPECT_EQ(log.take(), QStringList({"entered", "allUsed", "freed"}));
    EXPECT_EQ(handler.state(), CRITICAL_MEMORY_STATE);
}

// Freeing at the user's request is no shortage: the scheduler must not pause for it.
TEST(MemoryHandler, ClearMemoryFreesEverythingWithoutPausingTheScheduler)
{
    MemoryHandler handler;
    auto& scheduler = *TaskScheduler::sInstance;
    // Connected so that an enteredCriticalState emitted by the click would really pause the
    // scheduler and fail the last check.
    QObject::connect(&handler, &MemoryHandler::enteredCriticalState, &scheduler,
                     &TaskScheduler::enterCriticalMemoryState);
    UsageWidget usage;
    SignalLog log(handler);
    QStringList freed;
    const auto a = StdSelfRef::sCreate<FakeContainer>("a", 100, freed);
    const auto b = StdSelfRef::sCreate<FakeContainer>("b", 100, freed);

    usage.clearMemoryButton()->click();
    EXPECT_EQ(freed, QStringList({"a", "b"}));
    EXPECT_EQ(log.take(), QStringList{"freed"});
    EXPECT_EQ(handler.state(), NORMAL_MEMORY_STATE);
    EXPECT_EQ(handler.checkPeriodMs(), 1000);
    EXPECT_FALSE(scheduler.criticalMemoryState());
}

TEST(MemoryHandler, ChecksFeedTheRamBarAndFailuresAreReported)
{
    MemoryHandler handler;
    UsageWidget usage;
    handler.memoryChecked(intKB(1000), intKB(16777216));
    // the status bar is not connected yet
    EXPECT_EQ(usage.ramBar()->value(), usage.ramBar()->minimum() - 1);
    QObject::connect(&handler, &MemoryHandler::ramMeasured, &usage, &UsageWidget::showRam);
    // Used memory is 2048 + 511 = 2559 kB, one below 2.5 MB, so truncating and rounding to nearest
    // both give 2. The maximum is 16777216 / 1024 = 16384.
    handler.memoryChecked(intKB(16777216 - 2048 - 511), intKB(16777216));
    EXPECT_EQ(usage.ramBar()->minimum(), 0);
    EXPECT_EQ(usage.ramBar()->maximum(), 16384);
    EXPECT_EQ(usage.ramBar()->value(), 2); // 2.499 MB

    kelotest::clearShownMessages();
    try {
        throw std::runtime_error("the heap cannot be asked");
    } catch (...) {
        // current_exception() holds the exception only inside the catch block. The message must be
        // shown by the time emit returns, as no events are processed before the count.
        emit handler.checker().measurementFailed(std::current_exception());
    }
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("the heap cannot be asked"));
}

TEST(MemoryHandler, ShutDownJoinsTheMemoryThreadWithinOnePeriod)
{
    auto handler = std::make_unique<MemoryHandler>();
    int checks = 0;
    QObject context;
    // The context object makes the lambda run in this thread, so the counter needs no lock.
    QObject::connect(&handler->checker(), &MemoryChecker::memoryCheckedKB, &context,
                     [&checks] { checks++; });
    // Waiting for a first check proves that the thread is running before its join is timed.
    ASSERT_TRUE(kelotest::waitUntil([&checks] { return checks > 0; }, 3000));
    QElapsedTimer timer;
    timer.start();
    handler.reset();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(MemoryHandler::sInstance, nullptr);
}
