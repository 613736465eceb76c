#include "tasktestutils.h"

#include "Private/Tasks/cpupieces.h"
#include "Private/Tasks/cputaskexecutor.h"
#include "Private/Tasks/taskscheduler.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace taskstest;

namespace {

// Counts the runs of each piece and the threads they ran on.
class PieceLog
{
public:
    explicit PieceLog(int count) : mRuns(count) {}

    void ran(int piece)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRuns[piece]++;
        mThreads << QThread::currentThread();
    }
    std::vector<int> runs() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRuns;
    }
    QSet<QThread*> threads() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads;
    }

private:
    mutable std::mutex mMutex;
    std::vector<int> mRuns;
    QSet<QThread*> mThreads;
};

} // namespace

TEST(CpuPieces, EveryPieceRunsOnceSharedWithIdleWorkers)
{
    TaskScheduler scheduler(4);
    // the workers are asleep on their queue by now
    QThread::msleep(50);
    constexpr int kPieces = 12;
    PieceLog log(kPieces);
    CpuPieces::sRun(kPieces, 3, [&](int i) {
        log.ran(i);
        QThread::msleep(10);
    });
    EXPECT_EQ(log.runs(), std::vector<int>(kPieces, 1));
    EXPECT_GT(log.threads().count(), 1);
    scheduler.waitTillFinished();
}

// The caller never waits for a piece no one has started: with every worker
// held elsewhere it does all the pieces itself and returns.
TEST(CpuPieces, CallerFinishesAloneWhenNoWorkerIsFree)
{
    TaskScheduler scheduler(2);
    Gate gate;
    std::vector<stdsptr<kTask>> blockers;
    for (int i = 0; i < 2; i++) {
        const auto task = StdSelfRef::sCreate<CpuTask>([&gate]() { gate.pass(); });
        task->aboutToProcess(Hardware::cpu);
        blockers.push_back(task);
    }
    CpuTaskExecutor::sMoveTasks(blockers);
    ASSERT_TRUE(waitUntil([]() { return CpuTaskExecutor::sUsageCount() == 2; }));

    constexpr int kPieces = 6;
    PieceLog log(kPieces);
    CpuPieces::sRun(kPieces, 2, [&](int i) { log.ran(i); });
    EXPECT_EQ(log.runs(), std::vector<int>(kPieces, 1));
    EXPECT_EQ(log.threads(), QSet<QThread*>{QThread::currentThread()});

    // the helpers come late, find nothing left and touch nothing
    gate.open();
    scheduler.waitTillFinished();
    EXPECT_EQ(log.runs(), std::vector<int>(kPieces, 1));
}

TEST(CpuPieces, FailureIsRethrownOnceEveryPieceHasRun)
{
    TaskScheduler scheduler(2);
    constexpr int kPieces = 5;
    PieceLog log(kPieces);
    const auto run = [&]() {
        CpuPieces::sRun(kPieces, 1, [&](int i) {
            log.ran(i);
            if (i == 1)
                throw std::runtime_error("piece 1 failed");
        });
    };
    EXPECT_EQ(kelotest::failureOf(run), "piece 1 failed");
    EXPECT_EQ(log.runs(), std::vector<int>(kPieces, 1));
    scheduler.waitTillFinished();
}
