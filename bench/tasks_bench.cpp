#include "Private/Tasks/cputaskexecutor.h"
#include "Private/Tasks/kcputask.h"
#include "Private/Tasks/taskscheduler.h"

#include "Private/allowedcpus.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>

#include "support/postedcalls.h"
#include "threadcputime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

constexpr int kTaskCount = 100000;
constexpr int kSummed = 1000;

const std::vector<int>& summedValues()
{
    static const std::vector<int> values = []() {
        std::vector<int> v(kSummed);
        std::iota(v.begin(), v.end(), 1);
        return v;
    }();
    return values;
}

long long sumValues()
{
    const auto& v = summedValues();
    return std::accumulate(v.begin(), v.end(), 0LL);
}

class SumTask : public kCpuTask
{
public:
    explicit SumTask(int& finished) : mFinished(finished) {}
    void process() override
    {
        mSum = sumValues();
        benchmark::DoNotOptimize(mSum);
    }

protected:
    void afterProcessing() override { mFinished++; }
    void afterCanceled() override { mFinished++; }

private:
    int& mFinished;
    long long mSum = 0;
};

// Every tenth task waits for the one before it. Also reports the GUI thread's
// CPU time per task: the GUI thread dispatches and handles reports, and must
// stay free for drawing and input; and the events the scheduler posts itself to
// pay its callbacks.
void runThroughput(benchmark::State& state, const bool rendering)
{
    TaskScheduler scheduler;
    kelotest::PostedCalls posted;
    scheduler.installEventFilter(&posted);
    if (rendering) {
        scheduler.setAlwaysQue(true);
        scheduler.setTaskUnderflowFunc([]() {});
        scheduler.setAllTasksFinishedFunc([]() {});
    }
    double guiCpu = 0;
    for (auto _ : state) {
        const double cpuStart = threadCpuMicroseconds();
        int finished = 0;
        std::vector<stdsptr<SumTask>> tasks;
        tasks.reserve(kTaskCount);
        for (int i = 0; i < kTaskCount; i++) {
            tasks.push_back(StdSelfRef::sCreate<SumTask>(finished));
            if (i % 10 == 9)
                tasks[i - 1]->addDependent(tasks[i].get());
        }
        for (const auto& task : tasks)
            task->queTask();
        while (finished < kTaskCount) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        guiCpu += threadCpuMicroseconds() - cpuStart;
    }
    state.SetItemsProcessed(state.iterations() * kTaskCount);
    state.counters["gui_cpu_us_per_task"] = guiCpu / (state.iterations() * kTaskCount);
    state.counters["callback_events"] = double(posted.count) / state.iterations();
}

void BM_SchedulerThroughput(benchmark::State& state)
{
    runThroughput(state, false);
}
BENCHMARK(BM_SchedulerThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same while a render drives the scheduler: always-queue mode and both callbacks
// set, so that every idle moment owes the underflow call.
void BM_SchedulerThroughputWhileRendering(benchmark::State& state)
{
    runThroughput(state, true);
}
BENCHMARK(BM_SchedulerThroughputWhileRendering)->Unit(benchmark::kMillisecond)->UseRealTime();

class SumRunnable : public QRunnable
{
public:
    SumRunnable(QThreadPool& pool, SumRunnable* const next) : mPool(pool), mNext(next)
    {
        setAutoDelete(true);
    }
    void run() override
    {
        mSum = sumValues();
        benchmark::DoNotOptimize(mSum);
        // The waiting task starts once this one is done.
        if (mNext)
            mPool.start(mNext);
    }

private:
    QThreadPool& mPool;
    SumRunnable* const mNext;
    long long mSum = 0;
};

void BM_ThreadPoolBaseline(benchmark::State& state)
{
    QThreadPool pool;
    pool.setMaxThreadCount(AllowedCpus::sCount());
    for (auto _ : state) {
        std::vector<SumRunnable*> runnables(kTaskCount, nullptr);
        // Built back to front, so each waited-for task knows its waiting one.
        for (int i = kTaskCount - 1; i >= 0; i--) {
            SumRunnable* const next = i % 10 == 8 ? runnables[i + 1] : nullptr;
            runnables[i] = new SumRunnable(pool, next);
        }
        for (int i = 0; i < kTaskCount; i++) {
            if (i % 10 != 9)
                pool.start(runnables[i]);
        }
        pool.waitForDone();
    }
    state.SetItemsProcessed(state.iterations() * kTaskCount);
}
BENCHMARK(BM_ThreadPoolBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

// Keeps its worker busy for a set time, as a render of that length would.
class BusyTask : public kCpuTask
{
public:
    BusyTask(const std::chrono::microseconds time, int& finished) : mTime(time), mFinished(finished)
    {
    }
    void process() override
    {
        const auto end = Clock::now() + mTime;
        while (Clock::now() < end) {
        }
    }

protected:
    void afterProcessing() override { mFinished++; }
    void afterCanceled() override { mFinished++; }

private:
    const std::chrono::microseconds mTime;
    int& mFinished;
};

// Notes when a worker takes it up.
class StartTask : public kCpuTask
{
public:
    void process() override { started = Clock::now(); }
    Clock::time_point started;
    bool done = false;

protected:
    void afterProcessing() override { done = true; }
    void afterCanceled() override { done = true; }
};

// Eight threads busy with work of mixed lengths, one task in ten of 5 ms and the
// rest of 10 us; once all of it is out with the threads, one task comes, as a
// frame after an edit would. The time is how long it waits until a thread takes
// it up. The argument is the most each thread is handed ahead: the scheduler's
// own, and the least, which fixes the hand-out.
void BM_UrgentFrameLatency(benchmark::State& state)
{
    using namespace std::chrono_literals;
    constexpr int kThreads = 8;
    constexpr int kBackground = 1200;
    TaskScheduler scheduler(kThreads);
    scheduler.setMostCpuHandOut(int(state.range(0)));
    double ahead = 0;
    for (auto _ : state) {
        int finished = 0;
        for (int i = 0; i < kBackground; i++)
            StdSelfRef::sCreate<BusyTask>(i % 10 ? 10us : 5000us, finished)->queTask();
        while (!scheduler.queHandler().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ahead += CpuTaskExecutor::sWaitingTasks();
        const auto frame = StdSelfRef::sCreate<StartTask>();
        const auto queued = Clock::now();
        frame->queTask();
        while (!frame->done || finished < kBackground)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(std::chrono::duration<double>(frame->started - queued).count());
    }
    state.counters["tasks_ahead"] = ahead / state.iterations();
}
BENCHMARK(BM_UrgentFrameLatency)
    ->Arg(TaskScheduler::sMostHandOut)
    ->Arg(TaskScheduler::sLeastHandOut)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
