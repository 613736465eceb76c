#include "tasktestutils.h"

#include "Private/Tasks/cpuexeccontroller.h"
#include "Private/Tasks/cputaskexecutor.h"
#include "cpuvectorstate.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>

#include <thread>

#include <gtest/gtest.h>

using namespace taskstest;

namespace {

// Executors without a scheduler: reports are only counted.
class ExecutorTest : public ::testing::Test
{
protected:
    void makeControllers(const int count)
    {
        for (int i = 0; i < count; i++) {
            mControllers.emplace_back(new CpuExecController(nullptr));
            QObject::connect(mControllers.back().get(), &ExecController::finishedTaskSignal,
                             [this](const stdsptr<kTask>& task, ExecController*) {
                                 TaskExecutor::sTaskFinishSignals--;
                                 mReported << task.get();
                             });
        }
    }
    void TearDown() override
    {
        mControllers.clear();
        CpuTaskExecutor::sClear();
        TaskExecutor::sTaskFinishSignals = 0;
    }

    // Tasks that note the thread they run on and keep it a while, so a batch
    // needs every thread.
    QList<stdsptr<CpuTask>> threadNotingTasks(const int count)
    {
        QList<stdsptr<CpuTask>> tasks;
        for (int i = 0; i < count; i++) {
            tasks << StdSelfRef::sCreate<CpuTask>([this]() {
                {
                    std::lock_guard<std::mutex> lock(mThreadsMutex);
                    mThreads << QThread::currentThread();
                }
                QThread::msleep(40);
            });
        }
        return tasks;
    }

    std::vector<std::unique_ptr<CpuExecController>> mControllers;
    QList<kTask*> mReported;
    std::mutex mThreadsMutex;
    QSet<QThread*> mThreads;
};

stdsptr<kTask> startedTask(const stdsptr<kTask>& task)
{
    task->aboutToProcess(Hardware::cpu);
    return task;
}

} // namespace

TEST_F(ExecutorTest, StopBeforeTheLoopStartsIsKept)
{
    for (int i = 0; i < 5; i++) {
        CpuExecController controller(nullptr);
        controller.stop();
        EXPECT_TRUE(controller.thread()->wait(2000));
    }
}

TEST_F(ExecutorTest, IdleExecutorEndsWithinASecond)
{
    makeControllers(1);
    auto& controller = *mControllers.front();
    QThread::msleep(100); // waiting on the empty queue by now
    QElapsedTimer timer;
    timer.start();
    controller.stop();
    ASSERT_TRUE(controller.thread()->wait(3000));
    EXPECT_LT(timer.elapsed(), 1200);
}

TEST_F(ExecutorTest, BatchWakesEveryThreadAndEachTaskRunsOnce)
{
    makeControllers(4);
    QThread::msleep(50);
    const auto tasks = threadNotingTasks(8);
    QList<stdsptr<kTask>> batch;
    for (const auto& t : tasks)
        batch << startedTask(t);
    CpuTaskExecutor::sAddTasks(batch);
    ASSERT_TRUE(waitUntil([&]() { return mReported.count() == 8; }));
    for (const auto& t : tasks)
        EXPECT_EQ(t->processed(), 1);
    EXPECT_EQ(mThreads.count(), 4);
    EXPECT_EQ(CpuTaskExecutor::sUsageCount(), 0);
}

// A task that follows one that filled an image with a colour starts with the
// upper halves of the vector registers clear, where the processor can tell.
TEST_F(ExecutorTest, EachTaskStartsWithCleanVectorState)
{
    if (gUpperVectorStateInUse() < 0)
        GTEST_SKIP() << "the processor cannot tell";
    makeControllers(1);
    std::atomic<int> afterFill{-1};
    std::atomic<int> atStart{-1};
    const auto filler = StdSelfRef::sCreate<CpuTask>([&]() {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(10, 20, 30, 40));
        afterFill = gUpperVectorStateInUse();
    });
    const auto next = StdSelfRef::sCreate<CpuTask>([&]() { atStart = gUpperVectorStateInUse(); });
    CpuTaskExecutor::sAddTasks(QList<stdsptr<kTask>>{startedTask(filler), startedTask(next)});
    ASSERT_TRUE(waitUntil([&]() { return mReported.count() == 2; }));
    if (afterFill != 1)
        GTEST_SKIP() << "this Qt's colour fill leaves the state clean";
    EXPECT_EQ(atStart, 0);
}

// Reports are handed over in batches with reused storage: each task still
// comes back once, in the order one thread finished them.
TEST_F(ExecutorTest, ReportsComeBackOnceInTheOrderTheyWereMade)
{
    makeControllers(1);
    QList<stdsptr<CpuTask>> tasks;
    std::vector<stdsptr<kTask>> batch;
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 200; i++) {
            tasks << StdSelfRef::sCreate<CpuTask>();
            batch.push_back(startedTask(tasks.last()));
        }
        CpuTaskExecutor::sMoveTasks(batch);
        EXPECT_TRUE(batch.empty());
        ASSERT_TRUE(waitUntil([&]() { return mReported.count() == tasks.count(); }));
    }
    for (int i = 0; i < tasks.count(); i++)
        ASSERT_EQ(mReported.at(i), tasks.at(i).get()) << "report " << i;
}

// A thread that takes a task and leaves more behind wakes a sleeping one, so a
// batch handed over by a worker reaches every thread as one from the GUI does.
TEST_F(ExecutorTest, BatchHandedOverByAWorkerReachesEveryThread)
{
    makeControllers(4);
    QThread::msleep(50);
    const auto pieces = threadNotingTasks(8);
    const auto spawner = StdSelfRef::sCreate<CpuTask>([&]() {
        std::vector<stdsptr<kTask>> batch;
        for (const auto& piece : pieces)
            batch.push_back(startedTask(piece));
        CpuTaskExecutor::sMoveTasks(batch);
    });
    CpuTaskExecutor::sAddTask(startedTask(spawner));
    ASSERT_TRUE(waitUntil([&]() { return mReported.count() == 9; }));
    for (const auto& piece : pieces)
        EXPECT_EQ(piece->processed(), 1);
    // The spawning thread is among those that may take pieces.
    EXPECT_EQ(mThreads.count(), 4);
}

TEST_F(ExecutorTest, TaskWithANextStepIsReportedOnlyAfterItsLast)
{
    class TwoSteps : public CpuTask
    {
    public:
        bool nextStep() override
        {
            if (++mSteps == 2)
                return false;
            CpuTaskExecutor::sAddTask(ref<kTask>());
            return true;
        }
        std::atomic<int> mSteps{0};
    };
    makeControllers(2);
    const auto task = StdSelfRef::sCreate<TwoSteps>();
    CpuTaskExecutor::sAddTask(startedTask(task));
    ASSERT_TRUE(waitUntil([&]() { return mReported.count() == 1; }));
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(mReported.count(), 1);
    EXPECT_EQ(task->processed(), 2);
    EXPECT_EQ(CpuTaskExecutor::sUsageCount(), 0);
}

TEST_F(ExecutorTest, CancelRequestEndsTheTaskAfterTheCurrentStep)
{
    class Continues : public CpuTask
    {
    public:
        using CpuTask::CpuTask;
        bool nextStep() override
        {
            mNextStepCalls++;
            return true;
        }
        std::atomic<int> mNextStepCalls{0};
    };
    makeControllers(1);
    Gate gate;
    std::atomic<bool> inside{false};
    const auto task = StdSelfRef::sCreate<Continues>([&]() {
        inside = true;
        gate.pass();
    });
    CpuTaskExecutor::sAddTask(startedTask(task));
    ASSERT_TRUE(waitUntil([&]() { return inside.load(); }));
    task->cancel();
    EXPECT_EQ(task->getState(), kTaskBase::PROCESSING);
    gate.open();
    ASSERT_TRUE(waitUntil([&]() { return mReported.count() == 1; }));
    EXPECT_EQ(task->mNextStepCalls, 0);
    task->finishedProcessing();
    EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
}

// While queued work is left the GUI thread is told of reports later, at once when
// the work runs low or a report has waited its time, and by the thread running out.
TEST(ReportBox, TellsOnceWorkRunsLowOrAReportHasWaited)
{
    ReportBox box;
    const auto task = [] {
        return std::static_pointer_cast<kTask>(StdSelfRef::sCreate<CpuTask>());
    };
    EXPECT_FALSE(box.tellUntold());
    EXPECT_FALSE(box.add(task(), true));
    EXPECT_FALSE(box.add(task(), true));
    EXPECT_TRUE(box.hasReports());
    EXPECT_TRUE(box.tellUntold());
    EXPECT_FALSE(box.tellUntold());
    EXPECT_FALSE(box.add(task(), false));
    TaskBatch taken;
    box.takeInto(taken);
    EXPECT_EQ(taken.size(), 3u);

    EXPECT_TRUE(box.add(task(), false));
    EXPECT_FALSE(box.add(task(), false));
    taken.clear();
    box.takeInto(taken);

    EXPECT_FALSE(box.add(task(), true));
    std::this_thread::sleep_for(ReportBox::sTellWithin + std::chrono::milliseconds(1));
    EXPECT_TRUE(box.add(task(), true));
}

// A telling the GUI thread has not acted on is sent again once it has waited its time, and
// not before; reports taken end it.
TEST(ReportBox, TellsAgainWhatWasToldAndNotTaken)
{
    ReportBox box;
    EXPECT_TRUE(box.add(StdSelfRef::sCreate<CpuTask>(), false));
    EXPECT_FALSE(box.tellUntold());
    std::this_thread::sleep_for(ReportBox::sTellAgainAfter + std::chrono::milliseconds(1));
    EXPECT_TRUE(box.tellUntold());
    EXPECT_FALSE(box.tellUntold());
    TaskBatch taken;
    box.takeInto(taken);
    EXPECT_EQ(taken.size(), 1u);
    std::this_thread::sleep_for(ReportBox::sTellAgainAfter + std::chrono::milliseconds(1));
    EXPECT_FALSE(box.tellUntold());
}

// The long recent run time starts unknown; it holds long tasks for as long as
// they are among the recent ones, however many short ones follow, but not a
// few outliers; and it is forgotten with the reports when the box is cleared.
TEST(ReportBox, LongRecentRunHoldsLongTasksWhileTheyAreRecent)
{
    using namespace std::chrono_literals;
    constexpr auto longRun = 50000us;
    ReportBox box;
    const auto add = [&box](const std::chrono::microseconds ran) {
        box.add(StdSelfRef::sCreate<CpuTask>(), false, ReportBox::Clock::now() - ran);
    };
    const auto value = [&box]() { return box.longRecentRunMicroseconds(); };
    EXPECT_LT(value(), 0);
    add(10us);
    EXPECT_GE(value(), 10);
    for (int i = 0; i < ReportBox::sOutliers; i++)
        add(longRun);
    for (int i = 0; i < 100; i++)
        add(10us);
    EXPECT_LT(value(), longRun.count()) << "outliers counted";
    add(longRun);
    for (int i = 2 + ReportBox::sOutliers + 100; i < ReportBox::sRecentRuns; i++)
        add(10us);
    EXPECT_GE(value(), longRun.count());
    // a report without a run time changes nothing
    box.add(StdSelfRef::sCreate<CpuTask>());
    add(10us);
    EXPECT_GE(value(), longRun.count());
    // the first long one leaves the recent ones
    add(10us);
    EXPECT_GE(value(), 10);
    EXPECT_LT(value(), longRun.count());
    box.clear();
    EXPECT_FALSE(box.hasReports());
    EXPECT_LT(value(), 0);
}
