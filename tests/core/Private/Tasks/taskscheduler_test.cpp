#include "tasktestutils.h"

#include "Private/Tasks/cputaskexecutor.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Private/Tasks/taskque.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "support/kelotest.h"
#include "support/postedcalls.h"

#include <QAbstractEventDispatcher>
#include <QScopedValueRollback>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace taskstest;

namespace {

class TaskSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override { kelotest::clearShownMessages(); }

    void makeScheduler(const int threads) { mScheduler.reset(new TaskScheduler(threads)); }

    bool waitAllFinished(const int timeoutMs = 5000)
    {
        return waitUntil([this]() { return mScheduler->allQuedTasksFinished(); }, timeoutMs);
    }

    static stdsptr<CpuTask> cpuTask(const std::function<void()>& work = nullptr)
    {
        return StdSelfRef::sCreate<CpuTask>(work);
    }

    kSettings mSettings{8, intKB(1024 * 1024), GpuVendor::unrecognized};
    std::unique_ptr<TaskScheduler> mScheduler;
};

// Which list of a pass a task ends in.
enum class In
{
    cpuOnly,
    cpuPreffered,
    gpuPreffered,
    gpuOnly
};

In listOf(const TaskQue& que)
{
    if (que.countIn(TaskQue::cpuOnlyList))
        return In::cpuOnly;
    if (que.countIn(TaskQue::cpuPrefferedList))
        return In::cpuPreffered;
    if (que.countIn(TaskQue::gpuPrefferedList))
        return In::gpuPreffered;
    return In::gpuOnly;
}

} // namespace

TEST(TaskQue, FilesByHardwareSupportAndPreference)
{
    using S = HardwareSupport;
    const S supports[] = {S::cpuOnly, S::cpuPreffered, S::gpuPreffered, S::gpuOnly};
    // Rows: the acceleration preference 0 to 4; columns: the supports above.
    const In routing[5][4] = {
        {In::cpuOnly, In::cpuOnly, In::cpuOnly, In::gpuOnly},
        {In::cpuOnly, In::cpuOnly, In::gpuPreffered, In::gpuOnly},
        {In::cpuOnly, In::cpuPreffered, In::gpuPreffered, In::gpuOnly},
        {In::cpuOnly, In::cpuPreffered, In::gpuOnly, In::gpuOnly},
        {In::cpuOnly, In::gpuOnly, In::gpuOnly, In::gpuOnly},
    };
    // Out of range, as a hand-edited settings file may have it: clamped.
    const std::pair<int, int> clamped[] = {{-3, 0}, {5, 4}, {9, 4}};
    const auto fileOne = [](const int preference, const S support) {
        TaskQue que;
        const auto task = StdSelfRef::sCreate<SupportTask>(support);
        que.addTask(task, preference);
        EXPECT_EQ(que.countQued(), 1);
        const In in = listOf(que);
        que.takeQuedForCpuProcessing();
        que.takeQuedForGpuProcessing();
        return in;
    };
    for (int preference = 0; preference < 5; preference++) {
        for (int column = 0; column < 4; column++) {
            SCOPED_TRACE(testing::Message()
                         << "preference " << preference << " support " << column);
            EXPECT_EQ(fileOne(preference, supports[column]), routing[preference][column]);
        }
    }
    for (const auto& [preference, as] : clamped) {
        for (int column = 0; column < 4; column++) {
            SCOPED_TRACE(testing::Message()
                         << "preference " << preference << " support " << column);
            EXPECT_EQ(fileOne(preference, supports[column]), routing[as][column]);
        }
    }
}

TEST(TaskQue, TakesReadyTasksInListOrderAndDropsCanceled)
{
    TaskQue que;
    const auto source = StdSelfRef::sCreate<CpuTask>();
    const auto waiting = StdSelfRef::sCreate<SupportTask>(HardwareSupport::cpuPreffered);
    const auto canceled = StdSelfRef::sCreate<SupportTask>(HardwareSupport::cpuPreffered);
    const auto ready = StdSelfRef::sCreate<SupportTask>(HardwareSupport::cpuPreffered);
    const auto gpu = StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuPreffered);
    source->addDependent(waiting.get());
    for (const auto& t : {waiting, canceled, ready, gpu})
        que.addTask(t, 2);
    canceled->cancel();
    EXPECT_EQ(que.countQued(), 3);
    EXPECT_EQ(que.takeQuedForGpuProcessing(), gpu);
    EXPECT_EQ(que.takeQuedForCpuProcessing(), ready);
    EXPECT_EQ(que.takeQuedForCpuProcessing(), nullptr);
    EXPECT_EQ(que.countQued(), 1);
}

TEST(TaskQueHandler, OldestPassWithAReadyTaskOfTheKindWins)
{
    TaskQueHandler passes;
    const auto source = StdSelfRef::sCreate<CpuTask>();
    const auto olderWaiting = StdSelfRef::sCreate<CpuTask>();
    const auto olderReady = StdSelfRef::sCreate<CpuTask>();
    const auto newerFirst = StdSelfRef::sCreate<CpuTask>();
    const auto newerSecond = StdSelfRef::sCreate<CpuTask>();
    const auto newerGpu = StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuOnly);
    source->addDependent(olderWaiting.get());
    passes.beginQue();
    passes.addTask(olderWaiting, 2);
    passes.addTask(olderReady, 2);
    passes.endQue();
    passes.beginQue();
    for (const stdsptr<kTask>& t :
         {stdsptr<kTask>(newerFirst), stdsptr<kTask>(newerSecond), stdsptr<kTask>(newerGpu)})
        passes.addTask(t, 2);
    passes.endQue();
    ASSERT_EQ(passes.countQues(), 2);

    EXPECT_EQ(passes.takeQuedForCpuProcessing(), olderReady);
    // The older pass has only a waiting task left: the newer one gives.
    EXPECT_EQ(passes.takeQuedForCpuProcessing(), newerFirst);
    // The older pass has nothing for the GPU at all.
    EXPECT_EQ(passes.takeQuedForGpuProcessing(), newerGpu);
    source->finishedProcessing();
    // Ready now, and its pass is older than the one still holding a ready task.
    EXPECT_EQ(passes.takeQuedForCpuProcessing(), olderWaiting);
    EXPECT_EQ(passes.countQues(), 1);
    EXPECT_EQ(passes.takeQuedForCpuProcessing(), newerSecond);
    EXPECT_TRUE(passes.isEmpty());
}

TEST(TaskQueHandler, SecondBeginQueIsRefusedAndTheOpenPassKept)
{
    TaskQueHandler passes;
    const auto task = StdSelfRef::sCreate<CpuTask>();
    passes.beginQue();
    passes.addTask(task, 2);
    try {
        passes.beginQue();
        FAIL() << "a second pass was opened";
    } catch (const std::exception& e) {
        EXPECT_TRUE(gAllTextFromException(e, "", 0).contains("Previous list not ended"));
    }
    EXPECT_EQ(passes.countQues(), 1);
    // The task went to the still open pass, which keeps it once closed.
    const auto later = StdSelfRef::sCreate<CpuTask>();
    passes.addTask(later, 2);
    passes.endQue();
    EXPECT_EQ(passes.countQues(), 1);
    EXPECT_EQ(passes.countQued(), 2);
    passes.clear();
}

TEST_F(TaskSchedulerTest, ThreadCountOfZeroOrLessMakesOneExecutor)
{
    for (const int threads : {0, -4}) {
        SCOPED_TRACE(threads);
        makeScheduler(threads);
        EXPECT_EQ(mScheduler->cpuThreadCount(), 1);
        const auto task = cpuTask();
        task->queTask();
        ASSERT_TRUE(waitAllFinished());
        EXPECT_EQ(task->processed(), 1);
        mScheduler.reset();
    }
}

// Ends on the GUI thread when dispatched, as a box drawn directly does.
class EndsBeforeProcessing : public CpuTask
{
protected:
    void beforeProcessing(const Hardware) override { finishedProcessing(); }
};

// A task finished by its own beforeProcessing never reaches the executor queue
// and leaves its place in the dispatch to the ready tasks after it.
TEST_F(TaskSchedulerTest, TaskEndedBeforeProcessingTakesNoCapSlot)
{
    makeScheduler(1);
    Gate gate;
    const auto blocker = cpuTask([&]() { gate.pass(); });
    blocker->queTask();
    ASSERT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 1; }));

    // All wait for one source, so they are filed into one pass without a dispatch.
    const auto source = cpuTask();
    QList<stdsptr<CpuTask>> ending;
    QList<stdsptr<CpuTask>> normal;
    for (int i = 0; i < 3; i++)
        ending << StdSelfRef::sCreate<EndsBeforeProcessing>();
    for (int i = 0; i < 4; i++)
        normal << cpuTask();
    for (const auto& t : ending + normal) {
        source->addDependent(t.get());
        t->queTask();
    }
    ASSERT_EQ(CpuTaskExecutor::sWaitingTasks(), 0);
    source->finishedProcessing();
    // One ready task queued: one dispatch, with a cap of three for one thread.
    const auto trigger = cpuTask();
    trigger->queTask();
    EXPECT_EQ(CpuTaskExecutor::sWaitingTasks(), 3);
    for (const auto& t : ending) {
        EXPECT_EQ(t->getState(), kTaskBase::FINISHED);
        EXPECT_EQ(t->afterProcessingCalls(), 1);
    }
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(normal.at(i)->getState(), kTaskBase::PROCESSING) << i;
    EXPECT_EQ(normal.at(3)->getState(), kTaskBase::QUED);
    EXPECT_EQ(mScheduler->queHandler().countQued(), 2);

    gate.open();
    ASSERT_TRUE(waitAllFinished());
    for (const auto& t : ending)
        EXPECT_EQ(t->processed(), 0);
    for (const auto& t : normal + QList<stdsptr<CpuTask>>{trigger})
        EXPECT_EQ(t->processed(), 1);
}

// Within a scheduling pass, what a task ended before processing releases waits
// for the pass's end instead of a dispatch per task, and is dispatched then
// even when the pass is left empty.
TEST_F(TaskSchedulerTest, WhatATaskEndedInAPassReleasesIsDispatchedAtItsEnd)
{
    makeScheduler(1);
    const auto ending = StdSelfRef::sCreate<EndsBeforeProcessing>();
    const auto disk = StdSelfRef::sCreate<HddTask>();
    int underflows = 0;
    int passes = 0;
    mScheduler->setTaskUnderflowFunc([&]() { underflows++; });
    mScheduler->setSceneQueFunc([&]() {
        // later passes, after the reports, queue nothing
        if (passes++ > 0)
            return;
        ending->addDependent(disk.get());
        disk->queTask();
        ending->queTask();
        EXPECT_EQ(ending->getState(), kTaskBase::FINISHED);
        EXPECT_EQ(disk->getState(), kTaskBase::QUED);
        EXPECT_EQ(underflows, 0);
    });
    mScheduler->queTasks();
    EXPECT_NE(disk->getState(), kTaskBase::QUED);
    ASSERT_TRUE(waitAllFinished());
    ASSERT_TRUE(waitUntil([&]() { return underflows >= 1; }));
    EXPECT_EQ(disk->processed(), 1);
    EXPECT_EQ(ending->processed(), 0);
}

// What the scheduler's callbacks saw: how often each ran, and how often one ran inside a
// queueing call, the test's or a callback's own.
struct CallbackLog
{
    int underflows = 0;
    int allFinished = 0;
    int nested = 0;
    bool inside = false;

    void queue(const stdsptr<kTask>& task)
    {
        const QScopedValueRollback<bool> within(inside, true);
        task->queTask();
    }
    void entered()
    {
        if (inside)
            nested++;
    }
};

// Gives owed callbacks the time to arrive, so that a call too many shows.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The callbacks come from the event loop, never from inside the call that queued work
// (a callback that queues is not re-entered), and the end of the last piece of work,
// whatever its kind and however late, pays the all-finished call once.
TEST_F(TaskSchedulerTest, CallbacksComeOnceFromTheEventLoopNeverInsideAQueueingCall)
{
    struct Case
    {
        const char* name;
        std::function<void(CallbackLog&, Gate&)> start;
        // what the underflow function does at its first call
        std::function<void(CallbackLog&)> firstUnderflow;
        int underflows; // -1: one or more, one per dispatch that left room
    };
    const Case cases[] = {
        {"a task ending at once while queued",
         [](CallbackLog& log, Gate&) { log.queue(StdSelfRef::sCreate<EndsBeforeProcessing>()); },
         nullptr, 1},
        {"a disk task ending after the batch",
         [](CallbackLog& log, Gate& gate) {
             log.queue(StdSelfRef::sCreate<HddTask>([&gate]() { gate.pass(); }));
             const auto cpu = cpuTask();
             log.queue(cpu);
             ASSERT_TRUE(waitUntil([&]() { return cpu->finished(); }));
             settle();
             EXPECT_EQ(log.allFinished, 0) << "called while the disk task runs";
         },
         nullptr, -1},
        {"nested queueing", [](CallbackLog& log, Gate&) { log.queue(cpuTask()); },
         [](CallbackLog& log) {
             log.queue(StdSelfRef::sCreate<EndsBeforeProcessing>());
             log.queue(cpuTask());
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeScheduler(2);
        CallbackLog log;
        Gate gate;
        mScheduler->setTaskUnderflowFunc([&]() {
            log.entered();
            if (log.underflows++ == 0 && c.firstUnderflow)
                c.firstUnderflow(log);
        });
        mScheduler->setAllTasksFinishedFunc([&]() {
            log.entered();
            log.allFinished++;
        });
        c.start(log, gate);
        gate.open();
        ASSERT_TRUE(waitAllFinished());
        ASSERT_TRUE(waitUntil([&]() { return log.allFinished > 0; }));
        settle();
        EXPECT_EQ(log.nested, 0);
        EXPECT_EQ(log.allFinished, 1);
        if (c.underflows < 0)
            EXPECT_GE(log.underflows, 1);
        else
            EXPECT_EQ(log.underflows, c.underflows);
        TaskScheduler::sClearAllFinishedFuncs();
    }
}

// What a finished report leaves owed is paid as its handling ends, without an event of its
// own; an event is posted only for a call owed inside a queueing call, and never when
// nobody listens. The callbacks still come once per idle moment, never inside a queueing call.
TEST_F(TaskSchedulerTest, OwedCallbacksTakeAnEventOnlyWhenOwedInsideAQueueingCall)
{
    struct Case
    {
        const char* name;
        bool callbacks;  // the underflow and all-finished functions, as a render sets them
        bool listener;   // something connected to finishedAllQuedTasks, as the document is
        bool endsAtOnce; // the queued task ends inside its queueing call
        int postedPerRound;
    };
    const Case cases[] = {
        {"nobody listens", false, false, false, 0},
        {"the signal is connected", false, true, false, 0},
        {"a render's callbacks", true, true, false, 0},
        {"owed inside the queueing call", true, true, true, 1},
    };
    constexpr int rounds = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeScheduler(2);
        mScheduler->setAlwaysQue(c.callbacks);
        kelotest::PostedCalls posted;
        mScheduler->installEventFilter(&posted);
        CallbackLog log;
        int emitted = 0;
        if (c.listener)
            QObject::connect(mScheduler.get(), &TaskScheduler::finishedAllQuedTasks,
                             [&]() { emitted++; });
        if (c.callbacks) {
            mScheduler->setTaskUnderflowFunc([&]() {
                log.entered();
                log.underflows++;
            });
            mScheduler->setAllTasksFinishedFunc([&]() {
                log.entered();
                log.allFinished++;
            });
        }
        for (int r = 0; r < rounds; r++) {
            const auto task =
                c.endsAtOnce ? StdSelfRef::sCreate<EndsBeforeProcessing>() : cpuTask();
            log.queue(task);
            ASSERT_TRUE(waitUntil([&]() { return task->finished(); })) << "round " << r;
            ASSERT_TRUE(waitAllFinished());
            settle();
        }
        EXPECT_EQ(posted.count, c.postedPerRound * rounds);
        EXPECT_EQ(log.nested, 0);
        if (c.listener) {
            EXPECT_EQ(emitted, rounds);
        }
        if (c.callbacks) {
            EXPECT_EQ(log.allFinished, rounds);
            EXPECT_GE(log.underflows, rounds);
        }
        mScheduler.reset();
    }
}

TEST_F(TaskSchedulerTest, AccPreferenceIsClamped)
{
    makeScheduler(1);
    for (const auto& [set, read] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 2}, {7, 4}}) {
        mSettings.accPreference = set;
        EXPECT_EQ(mScheduler->accPreference(), read);
    }
}

TEST_F(TaskSchedulerTest, DispatchStopsAtThreeWaitingTasksPerThread)
{
    makeScheduler(4);
    Gate gate;
    std::atomic<int> blocked{0};
    QList<stdsptr<CpuTask>> blockers;
    for (int i = 0; i < 4; i++) {
        blockers << cpuTask([&]() {
            blocked++;
            gate.pass();
        });
        blockers.last()->queTask();
    }
    ASSERT_TRUE(waitUntil([&]() { return blocked == 4; }));

    QList<stdsptr<kTask>> direct;
    for (int i = 0; i < 5; i++) {
        const auto t = cpuTask();
        t->aboutToProcess(Hardware::cpu);
        direct << t;
    }
    CpuTaskExecutor::sAddTasks(direct);
    ASSERT_EQ(CpuTaskExecutor::sWaitingTasks(), 5);

    QList<stdsptr<CpuTask>> tasks;
    for (int i = 0; i < 10; i++) {
        tasks << cpuTask();
        tasks.last()->queTask();
    }
    EXPECT_EQ(CpuTaskExecutor::sWaitingTasks(), 12);
    EXPECT_EQ(mScheduler->queHandler().countQued(), 3);

    gate.open();
    ASSERT_TRUE(waitAllFinished());
    for (const auto& t : tasks) {
        EXPECT_EQ(t->processed(), 1);
        EXPECT_EQ(t->getState(), kTaskBase::FINISHED);
    }
}

// Each thread is handed ahead what lasts it until its reports are told twice
// over, were every task as long as the longest recent one: the most for tiny
// tasks, between the bounds in between, the least for long tasks, while nothing
// ran yet and whenever memory is critical, and never more than the most set.
TEST(TaskSchedulerHandOut, IsSizedByTheLongestRecentRun)
{
    const float span = 2 * std::chrono::duration<float, std::micro>(ReportBox::sTellWithin).count();
    struct Case
    {
        const char* name;
        float longest;
        bool critical;
        int most;
        int expected;
    };
    constexpr int most = TaskScheduler::sMostHandOut;
    const Case cases[] = {
        {"unknown", -1, false, most, 3},
        {"not measurable", 0, false, most, 3},
        {"not a number", std::nanf(""), false, most, 3},
        {"tiny", 0.5f, false, most, 64},
        {"a tenth of the span", span / 10, false, most, 10},
        {"half the span", span / 2, false, most, 3},
        {"longer than the span", 10 * span, false, most, 3},
        {"tiny with memory critical", 0.5f, true, most, 3},
        {"tiny, fixed at the least", 0.5f, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TaskScheduler::sCpuHandOutPerThread(c.longest, c.critical, c.most), c.expected);
    }
}

// Run times measured under one scheduler size the hand-out of the next one
// only after they were forgotten: a new scheduler starts with the least. Long
// tasks among short ones keep it at the least.
TEST_F(TaskSchedulerTest, HandOutFollowsRunTimesOfItsOwnTasks)
{
    const auto handOut = [this]() {
        Gate gate;
        const auto blocker = cpuTask([&]() { gate.pass(); });
        blocker->queTask();
        EXPECT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 1; }));
        QList<stdsptr<CpuTask>> tasks;
        for (int i = 0; i < 100; i++) {
            tasks << cpuTask();
            tasks.last()->queTask();
        }
        const int waiting = CpuTaskExecutor::sWaitingTasks();
        EXPECT_EQ(mScheduler->queHandler().countQued(), 100 - waiting);
        gate.open();
        EXPECT_TRUE(waitAllFinished());
        for (const auto& t : tasks)
            EXPECT_EQ(t->processed(), 1);
        return waiting;
    };
    makeScheduler(1);
    EXPECT_EQ(handOut(), 3);
    // the tiny tasks just run make the next hand-out larger
    EXPECT_GT(handOut(), 3);
    // long tasks among tiny ones bound it, however many tiny ones follow
    QList<stdsptr<CpuTask>> mixed;
    for (int i = 0; i < 4 * 25; i++) {
        mixed << cpuTask(i % 25 ? std::function<void()>() : []() {
            std::this_thread::sleep_for(2 * ReportBox::sTellWithin);
        });
        mixed.last()->queTask();
    }
    EXPECT_TRUE(waitAllFinished());
    EXPECT_EQ(handOut(), 3);
    mScheduler.reset();
    makeScheduler(1);
    EXPECT_EQ(handOut(), 3);
}

// The GUI thread draws and takes input: once a report is handled it goes back
// to its event loop and sleeps, instead of watching for the next report while
// tasks are still out. Measured from the dispatch that ends the handling to the
// moment the event loop is about to sleep.
TEST_F(TaskSchedulerTest, GuiThreadSleepsWhileReportsAreOnTheirWay)
{
    makeScheduler(1);
    // long enough for reports to come back many times: a thread with queued
    // work tells of them only every ReportBox::sTellWithin
    constexpr int count = 400;
    QList<stdsptr<CpuTask>> tasks;
    for (int i = 0; i < count; i++) {
        tasks << cpuTask([]() {
            const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
            while (std::chrono::steady_clock::now() < end) {
            }
        });
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point dispatched;
    bool handling = false;
    std::vector<long long> gaps;
    QObject::connect(mScheduler.get(), &TaskScheduler::cpuUsageChanged, [&]() {
        dispatched = Clock::now();
        handling = true;
    });
    const auto dispatcher = QAbstractEventDispatcher::instance();
    const auto blocking =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&]() {
            if (!handling)
                return;
            handling = false;
            gaps.push_back(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - dispatched)
                    .count());
        });
    // Wakes the loop now and then, so a lost report fails instead of hanging.
    QTimer heartbeat;
    heartbeat.start(50);
    QElapsedTimer wall;
    wall.start();
    for (const auto& t : tasks)
        t->queTask();
    while (!mScheduler->allQuedTasksFinished() && wall.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(blocking);
    ASSERT_TRUE(mScheduler->allQuedTasksFinished());
    ASSERT_GE(gaps.size(), 10u);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 50) << "median microseconds from dispatch to sleep";
}

TEST_F(TaskSchedulerTest, WaitingTaskRunsAfterItsSource)
{
    makeScheduler(4);
    CpuTask::sFinishOrder = 0;
    Gate gate;
    std::atomic<bool> inside{false};
    const auto source = cpuTask([&]() {
        inside = true;
        gate.pass();
    });
    const auto waiting = cpuTask();
    source->addDependent(waiting.get());
    waiting->queTask();
    source->queTask();
    ASSERT_TRUE(waitUntil([&]() { return inside.load(); }));
    // Three threads are idle, yet the waiting task stays with the scheduler.
    QCoreApplication::processEvents();
    EXPECT_EQ(waiting->processed(), 0);
    EXPECT_EQ(waiting->getState(), kTaskBase::QUED);
    EXPECT_EQ(mScheduler->queHandler().countQued(), 1);
    gate.open();
    ASSERT_TRUE(waitUntil([&]() { return waiting->finished(); }));
    EXPECT_EQ(source->finishOrder(), 1);
    EXPECT_EQ(waiting->finishOrder(), 2);
    EXPECT_EQ(waiting->processed(), 1);
    EXPECT_TRUE(mScheduler->allQuedTasksFinished());
}

// Every place a task can be between its dispatch and its handled report keeps
// "all finished" false: the executor queue, a thread, a further step handed on
// by the thread itself, and the report box.
TEST_F(TaskSchedulerTest, AllFinishedIsNeverSeenWhileATaskIsOut)
{
    makeScheduler(4);
    class TwoSteps : public CpuTask
    {
    public:
        bool nextStep() override
        {
            if (mSteps++ > 0)
                return false;
            CpuTaskExecutor::sAddTask(ref<kTask>());
            return true;
        }

    private:
        std::atomic<int> mSteps{0};
    };
    QList<stdsptr<CpuTask>> round;
    const auto roundDone = [&round]() {
        for (const auto& t : round) {
            if (t->getState() != kTaskBase::FINISHED)
                return false;
        }
        return true;
    };
    int wrong = 0;
    int reports = 0;
    mScheduler->setAllTasksFinishedFunc([&]() {
        reports++;
        if (!roundDone())
            wrong++;
    });
    for (int r = 0; r < 300; r++) {
        round.clear();
        const int count = 1 + r % 4;
        for (int i = 0; i < count; i++) {
            if (r % 3 == 0 && i == 0)
                round << StdSelfRef::sCreate<TwoSteps>();
            else
                round << cpuTask();
        }
        // Every other round the last task waits for the first.
        if (r % 2 && count > 1)
            round.first()->addDependent(round.last().get());
        for (const auto& t : round)
            t->queTask();
        QElapsedTimer timer;
        timer.start();
        while (true) {
            // States change only here on this thread, so a task not finished
            // after a "true" was out while it was said.
            const bool done = roundDone();
            for (int i = 0; i < 100; i++) {
                if (mScheduler->allQuedTasksFinished() && !roundDone())
                    wrong++;
            }
            if (done)
                break;
            ASSERT_LT(timer.elapsed(), 5000) << "round " << r << " stalled";
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(wrong, 0) << "round " << r;
        ASSERT_TRUE(mScheduler->allQuedTasksFinished()) << "round " << r;
        // the call comes from the event loop, once for the round
        ASSERT_TRUE(waitUntil([&]() { return reports > r; })) << "round " << r;
    }
    EXPECT_EQ(reports, 300);
}

TEST_F(TaskSchedulerTest, WaitingTaskIsNotBlockingTheOnesAfterIt)
{
    makeScheduler(2);
    Gate gate;
    const auto source = cpuTask([&]() { gate.pass(); });
    source->queTask();
    const auto waiting = cpuTask();
    source->addDependent(waiting.get());
    const auto ready = cpuTask();
    waiting->queTask();
    ready->queTask();
    ASSERT_TRUE(waitUntil([&]() { return ready->processed() == 1; }));
    EXPECT_EQ(waiting->processed(), 0);
    gate.open();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(waiting->processed(), 1);
}

TEST_F(TaskSchedulerTest, CancelPropagatesAlongDependentsAndNothingCanceledRuns)
{
    makeScheduler(2);
    Gate gate;
    const auto running = cpuTask([&]() { gate.pass(); });
    running->queTask();
    // a waits for running, b for a, c for b: canceling a takes b and c along.
    const auto a = cpuTask();
    const auto b = cpuTask();
    const auto c = cpuTask();
    running->addDependent(a.get());
    a->addDependent(b.get());
    b->addDependent(c.get());
    for (const auto& t : {c, b, a})
        t->queTask();
    ASSERT_EQ(mScheduler->queHandler().countQued(), 3);

    a->cancel();
    for (const auto& t : {a, b, c}) {
        EXPECT_EQ(t->getState(), kTaskBase::CANCELED);
        EXPECT_EQ(t->afterCanceledCalls(), 1);
    }
    gate.open();
    ASSERT_TRUE(waitAllFinished());
    for (const auto& t : {a, b, c})
        EXPECT_EQ(t->processed(), 0);
    // The canceled tasks left their pass: the scheduler takes new passes again.
    EXPECT_TRUE(mScheduler->queHandler().isEmpty());
    EXPECT_FALSE(mScheduler->overflowed());
}

TEST_F(TaskSchedulerTest, TaskCanceledInTheExecutorQueueIsNotProcessed)
{
    makeScheduler(1);
    Gate gate;
    const auto running = cpuTask([&]() { gate.pass(); });
    running->queTask();
    ASSERT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 1; }));
    const auto queued = cpuTask();
    queued->queTask();
    ASSERT_EQ(CpuTaskExecutor::sWaitingTasks(), 1);
    queued->cancel();
    gate.open();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(queued->processed(), 0);
    EXPECT_EQ(queued->getState(), kTaskBase::CANCELED);
    EXPECT_EQ(queued->afterCanceledCalls(), 1);
}

// A report's callback may run an event loop of its own (a wait, a dialog):
// reports arriving meanwhile are handled inside it, once each, and the outer
// batch goes on with what it still holds.
TEST_F(TaskSchedulerTest, EventLoopInAReportHandlesLaterReportsOnce)
{
    makeScheduler(2);
    Gate gate;
    const auto held = cpuTask([&]() { gate.pass(); });
    QList<stdsptr<CpuTask>> quick;
    for (int i = 0; i < 20; i++)
        quick << cpuTask();
    bool nested = false;
    const auto outer = StdSelfRef::sCreate<kCustomCpuTask>(
        nullptr, nullptr,
        [&]() {
            nested = true;
            gate.open();
            QEventLoop loop;
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, [&]() {
                if (held->finished())
                    loop.quit();
            });
            check.start(1);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        },
        nullptr);
    held->queTask();
    outer->queTask();
    for (const auto& t : quick)
        t->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_TRUE(nested);
    EXPECT_TRUE(held->finished());
    EXPECT_EQ(held->afterProcessingCalls(), 1);
    for (const auto& t : quick)
        EXPECT_EQ(t->afterProcessingCalls(), 1);
    EXPECT_EQ(TaskExecutor::sTaskFinishSignals, 0);
}

// A call queued before a task's report that opens an event loop, as a message box shown
// later does, runs first; that loop wakes only for what is posted after the call began, so the
// report waited for the box to close, and a wait in the box for the work to end never ended.
TEST_F(TaskSchedulerTest, AReportQueuedBehindACallThatOpensAnEventLoopIsHandledInIt)
{
    makeScheduler(1);
    const auto task = cpuTask();
    bool endedInTheLoop = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&]() {
            // the box's own loop, waiting for the work
            endedInTheLoop = waitUntil([&]() { return task->finished(); }, 5000);
        },
        Qt::QueuedConnection);
    task->queTask();
    // the task runs and its report is posted, behind the call, before either is delivered
    const auto ran = std::chrono::steady_clock::now();
    while (TaskExecutor::sTaskFinishSignals == 0 &&
           std::chrono::steady_clock::now() - ran < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(TaskExecutor::sTaskFinishSignals, 1);
    ASSERT_TRUE(waitUntil([&]() { return task->finished(); }, 10000));
    EXPECT_TRUE(endedInTheLoop);
    ASSERT_TRUE(waitAllFinished());
}

TEST_F(TaskSchedulerTest, QueuingTwiceRunsOnce)
{
    makeScheduler(1);
    Gate gate;
    const auto blocker = cpuTask([&]() { gate.pass(); });
    blocker->queTask();
    const auto source = cpuTask();
    const auto task = cpuTask();
    source->addDependent(task.get());
    task->queTask();
    task->queTask();
    EXPECT_EQ(mScheduler->queHandler().countQued(), 1);
    // Canceled and queued again while its old entry still sits in the pass.
    task->cancel();
    task->queTask();
    EXPECT_EQ(mScheduler->queHandler().countQued(), 1);
    source->queTask();
    gate.open();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(task->processed(), 1);
    EXPECT_EQ(task->afterProcessingCalls(), 1);
}

TEST_F(TaskSchedulerTest, ThrowingTaskEndsCanceledAndReportedOnce)
{
    makeScheduler(2);
    struct Case
    {
        const char* name;
        std::function<void()> work;
        const char* text;
    };
    const Case cases[] = {
        {"runtime error", []() { RuntimeThrow("worker failure"); }, "worker failure"},
        {"not a std::exception", []() { throw 7; }, "Unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        const auto task = cpuTask(c.work);
        const auto waiting = cpuTask();
        task->addDependent(waiting.get());
        waiting->queTask();
        task->queTask();
        ASSERT_TRUE(waitAllFinished());
        EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
        EXPECT_EQ(waiting->getState(), kTaskBase::CANCELED);
        EXPECT_EQ(waiting->processed(), 0);
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_TRUE(kelotest::shownMessages().first().text.contains(c.text));
    }
    // The workers survived.
    const auto after = cpuTask();
    after->queTask();
    EXPECT_TRUE(waitUntil([&after]() { return after->getState() == kTaskBase::FINISHED; }, 5000));
}

TEST_F(TaskSchedulerTest, ThrowingNextStepIsReportedOnce)
{
    makeScheduler(1);
    class StepThrows : public CpuTask
    {
    public:
        bool nextStep() override { RuntimeThrow("next step failed"); }
    };
    const auto task = StdSelfRef::sCreate<StepThrows>();
    task->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("next step failed"));
}

TEST_F(TaskSchedulerTest, SecondPassIsRefusedWhileOneOverflows)
{
    makeScheduler(2);
    const auto never = cpuTask();
    int passes = 0;
    QList<stdsptr<CpuTask>> stuck;
    mScheduler->setSceneQueFunc([&]() {
        passes++;
        stuck << cpuTask();
        never->addDependent(stuck.last().get());
        stuck.last()->queTask();
    });
    mScheduler->queScheduledCpuTasks();
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(mScheduler->overflowed());
    mScheduler->queScheduledCpuTasks();
    EXPECT_EQ(passes, 1);

    // Rendering mode: passes always run, and more are asked for until one per
    // CPU thread is pending.
    mScheduler->setAlwaysQue(true);
    EXPECT_FALSE(mScheduler->overflowed());
    EXPECT_TRUE(mScheduler->shouldQueMoreCpuTasks());
    mScheduler->queScheduledCpuTasks();
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(mScheduler->queHandler().countQues(), 2);
    EXPECT_TRUE(mScheduler->overflowed());
    EXPECT_FALSE(mScheduler->shouldQueMoreCpuTasks());

    mScheduler->clearTasks();
    for (const auto& t : stuck)
        EXPECT_EQ(t->afterCanceledCalls(), 1);
    EXPECT_TRUE(mScheduler->queHandler().isEmpty());
}

TEST_F(TaskSchedulerTest, CriticalMemoryStateHoldsBackDraining)
{
    makeScheduler(1);
    Gate gate;
    const auto blocker = cpuTask([&]() { gate.pass(); });
    blocker->queTask();
    ASSERT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 1; }));
    mScheduler->enterCriticalMemoryState();
    QList<stdsptr<CpuTask>> tasks;
    for (int i = 0; i < 10; i++) {
        tasks << cpuTask();
        tasks.last()->queTask();
    }
    // Ready tasks still go out at once, up to the cap.
    EXPECT_EQ(CpuTaskExecutor::sWaitingTasks(), 3);
    gate.open();
    // Their reports come back, but the rest is not drained: once nothing is out
    // any more, nothing can start without the scheduler.
    ASSERT_TRUE(waitUntil([&]() {
        return blocker->finished() && tasks.at(2)->finished() &&
               mScheduler->tasksOut(Hardware::cpu) == 0;
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(CpuTaskExecutor::sWaitingTasks(), 0);
    EXPECT_EQ(CpuTaskExecutor::sUsageCount(), 0);
    EXPECT_EQ(mScheduler->tasksOut(Hardware::cpu), 0);
    int processed = 0;
    for (const auto& t : tasks)
        processed += t->processed();
    EXPECT_EQ(processed, 3);
    EXPECT_EQ(mScheduler->queHandler().countQued(), 7);
    EXPECT_FALSE(mScheduler->allQuedTasksFinished());

    int scenePasses = 0;
    mScheduler->setSceneQueFunc([&]() { scenePasses++; });
    mScheduler->finishCriticalMemoryState();
    ASSERT_TRUE(waitAllFinished());
    for (const auto& t : tasks) {
        EXPECT_EQ(t->processed(), 1);
        EXPECT_TRUE(t->finished());
    }
    EXPECT_GE(scenePasses, 1);
}

TEST_F(TaskSchedulerTest, AvailableThreadsFollowTheCap)
{
    makeScheduler(8);
    Gate gate;
    const auto busy = cpuTask([&]() { gate.pass(); });
    busy->queTask();
    ASSERT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 1; }));
    mSettings.cpuThreadsCap = 2;
    EXPECT_EQ(mScheduler->availableCpuThreads(), 2);
    mSettings.cpuThreadsCap = 0;
    EXPECT_EQ(mScheduler->availableCpuThreads(), 7);
    gate.open();
    ASSERT_TRUE(waitAllFinished());
}

TEST_F(TaskSchedulerTest, ClearTasksCancelsOnlyWhatIsStillQueued)
{
    makeScheduler(1);
    Gate gate;
    const auto running = cpuTask([&]() { gate.pass(); });
    running->queTask();
    ASSERT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 1; }));
    const auto source = cpuTask();
    const auto queued = cpuTask();
    source->addDependent(queued.get());
    queued->queTask();
    const auto hdd = StdSelfRef::sCreate<HddTask>();
    source->addDependent(hdd.get());
    hdd->queTask();
    int finishedReports = 0;
    mScheduler->setAllTasksFinishedFunc([&]() { finishedReports++; });

    mScheduler->clearTasks();
    EXPECT_EQ(queued->afterCanceledCalls(), 1);
    EXPECT_EQ(hdd->afterCanceledCalls(), 1);
    EXPECT_EQ(running->afterCanceledCalls(), 0);
    EXPECT_EQ(finishedReports, 0); // one still runs
    EXPECT_FALSE(mScheduler->allQuedTasksFinished());
    gate.open();
    // Reported when the running task's report is handled.
    ASSERT_TRUE(waitUntil([&]() { return finishedReports >= 1; }));
    EXPECT_EQ(running->getState(), kTaskBase::FINISHED);
    EXPECT_TRUE(mScheduler->allQuedTasksFinished());
    EXPECT_EQ(queued->processed(), 0);
    EXPECT_EQ(hdd->processed(), 0);
}

TEST_F(TaskSchedulerTest, DiskTasksRunOnTheirOwnThread)
{
    makeScheduler(2);
    std::atomic<QThread*> hddThread{nullptr};
    const auto hdd = StdSelfRef::sCreate<HddTask>([&]() { hddThread = QThread::currentThread(); });
    const auto cpu = cpuTask();
    hdd->addDependent(cpu.get());
    cpu->queTask();
    hdd->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(hdd->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(cpu->processed(), 1);
    EXPECT_NE(hddThread.load(), QThread::currentThread());
}

TEST_F(TaskSchedulerTest, ShouldQueMoreHddTasksCountsQueuedDiskWork)
{
    makeScheduler(1);
    const auto never = cpuTask();
    const auto a = StdSelfRef::sCreate<HddTask>();
    const auto b = StdSelfRef::sCreate<HddTask>();
    never->addDependent(a.get());
    never->addDependent(b.get());
    EXPECT_TRUE(mScheduler->shouldQueMoreHddTasks());
    a->queTask();
    EXPECT_TRUE(mScheduler->shouldQueMoreHddTasks());
    b->queTask();
    EXPECT_FALSE(mScheduler->shouldQueMoreHddTasks());
    mScheduler->clearTasks();
}

TEST_F(TaskSchedulerTest, WaitTillFinishedReturnsWhenAllIsDone)
{
    makeScheduler(2);
    QList<stdsptr<CpuTask>> tasks;
    for (int i = 0; i < 20; i++) {
        tasks << cpuTask([]() { QThread::usleep(500); });
        tasks.last()->queTask();
    }
    mScheduler->waitTillFinished();
    ASSERT_TRUE(waitAllFinished());
    for (const auto& t : tasks)
        EXPECT_EQ(t->processed(), 1);
}
