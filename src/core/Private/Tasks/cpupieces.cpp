#include "cpupieces.h"

#include "cputaskexecutor.h"
#include "kcustomcputask.h"
#include "taskscheduler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Job
{
    Job(int count, const std::function<void(int)>& piece) : fCount(count), fPiece(piece) {}

    // Takes pieces until none is left; a helper that comes late finds none and
    // touches nothing but this object, which it keeps alive.
    void takePieces()
    {
        for (int i = fNext++; i < fCount; i = fNext++) {
            std::exception_ptr failure;
            try {
                fPiece(i);
            } catch (...) {
                failure = std::current_exception();
            }
            pieceDone(failure);
        }
    }

    void pieceDone(const std::exception_ptr& failure)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (failure && !fFailure)
            fFailure = failure;
        if (++fDone == fCount)
            fAllDone.notify_all();
    }

    // The caller blocks here until the pieces others started are done: the lock
    // and the condition are the join, not shared data.
    void waitForAll()
    {
        std::unique_lock<std::mutex> lock(fMutex);
        fAllDone.wait(lock, [this]() { return fDone == fCount; });
    }

    const int fCount;
    const std::function<void(int)> fPiece;
    std::atomic<int> fNext{0};
    std::mutex fMutex;
    std::condition_variable fAllDone;
    int fDone = 0;
    std::exception_ptr fFailure;
};

} // namespace

void CpuPieces::sRun(int count, int helpers, const std::function<void(int)>& piece)
{
    if (count <= 0)
        return;
    const auto job = std::make_shared<Job>(count, piece);
    helpers = std::min(helpers, count - 1);
    if (helpers > 0) {
        std::vector<stdsptr<kTask>> tasks;
        for (int i = 0; i < helpers; i++) {
            const auto help = [job]() { job->takePieces(); };
            tasks.push_back(StdSelfRef::sCreate<kCustomCpuTask>(nullptr, help, nullptr, nullptr));
        }
        // all at once: the pieces are ready now, and each wake-up waiting for the
        // one before it would leave them to the caller
        CpuTaskExecutor::sMoveTasks(tasks, true);
    }
    job->takePieces();
    job->waitForAll();
    if (job->fFailure)
        std::rethrow_exception(job->fFailure);
}

int CpuPieces::sThreads()
{
    const auto scheduler = TaskScheduler::sInstance;
    if (!scheduler)
        return 0;
    const int cap = scheduler->cpuThreadsCap();
    const int threads = scheduler->cpuThreadCount();
    return cap > 0 ? qBound(1, cap, threads) : threads;
}
