#include "tasktestutils.h"

#include "Private/Tasks/cpuexeccontroller.h"
#include "Private/Tasks/cputaskexecutor.h"

#include <QElapsedTimer>
#include <QSet>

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

    std::vector<std::unique_ptr<CpuExecController>> mControllers;
    QList<kTask*> mReported;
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
    std::mutex mutex;
    QSet<QThread*> threads;
    QList<stdsptr<CpuTask>> tasks;
    QList<stdsptr<kTask>> batch;
    for (int i = 0; i < 8; i++) {
        tasks << StdSelfRef::sCreate<CpuTask>([&]() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                threads << QThread::currentThread();
            }
            QThread::msleep(40);
        });
        batch << startedTask(tasks.last());
    }
    CpuTaskExecutor::sAddTasks(batch);
    ASSERT_TRUE(waitUntil([&]() { return mReported.count() == 8; }));
    for (const auto& t : tasks)
        EXPECT_EQ(t->processed(), 1);
    EXPECT_EQ(threads.count(), 4);
    EXPECT_EQ(CpuTaskExecutor::sUsageCount(), 0);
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
