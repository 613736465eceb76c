#include "taskexecutor.h"

#include <QScopeGuard>

#include <chrono>
#include <thread>

std::atomic<int> TaskExecutor::sTaskFinishSignals{0};

TaskExecutor::TaskExecutor(std::atomic<int>& useCount, TaskQueue& tasks, ReportBox& reports)
    : mUseCount(useCount), mTasks(tasks), mReports(reports)
{
}

void TaskExecutor::start()
{
    processLoop();
}

void TaskExecutor::stop()
{
    mStop = true;
    mTasks.notifyAll();
}

void TaskExecutor::processTask(kTask& task)
{
    task.process();
}

void TaskExecutor::processLoop()
{
    mTasks.addTaker();
    const auto taker = qScopeGuard([this]() { mTasks.removeTaker(); });
    while (!mStop) {
        stdsptr<kTask> task;
        if (!takeTask(task))
            return;
        const auto started = ReportBox::Clock::now();
        if (runTask(*task)) {
            // Counted as on its way before it stops counting as busy, and no
            // longer busy once the GUI thread can see it: whoever checks that
            // all work is done never misses it.
            sTaskFinishSignals++;
            mUseCount--;
            // the GUI thread is woken before the threads could run dry, not at every task
            const bool workLeft = mTasks.countHint() > mTasks.takersHint();
            // handed over, not kept: the GUI thread lets the task go last
            if (mReports.add(std::move(task), workLeft, started))
                emit reportsReady();
        } else {
            // its next step holds it now
            task.reset();
            mUseCount--;
        }
    }
}

bool TaskExecutor::takeTask(stdsptr<kTask>& task)
{
    bool wakeAnother = false;
    for (;;) {
        // nothing follows that would tell the GUI thread of them
        if (mTasks.countHint() == 0 && mReports.tellUntold())
            emit reportsReady();
        spinForTasks();
        auto lock = mTasks.spinLock();
        if (mTasks.isEmptyLocked()) {
            if (mStop)
                return false;
            if (mReports.tellUntold()) {
                lock.unlock();
                emit reportsReady();
                continue;
            }
            mTasks.waitLocked(lock, std::chrono::seconds(1));
            if (mStop)
                return false;
            if (mTasks.isEmptyLocked())
                continue;
        }
        task = mTasks.takeFirstLocked(wakeAnother);
        // Counted busy before the lock goes, so a task is never in neither place.
        mUseCount++;
        break;
    }
    if (wakeAnother)
        mTasks.wakeOne();
    return true;
}

// Short tasks come back to the GUI thread and their followers arrive a moment
// later: a brief look before sleeping saves a sleep and a wake-up per burst.
// While the scheduler holds back ready work the look lasts longer, giving the
// processor away between looks so a busy machine loses nothing by it.
void TaskExecutor::spinForTasks()
{
    if (mTasks.countHint() > 0)
        return;
    mTasks.beginSpin();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto shortEnd = start + sShortLook;
    const auto longEnd = start + sLongLook;
    while (mTasks.countHint() == 0 && !mStop) {
        for (int i = 0; i < sPausesPerLook; i++) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        const auto now = Clock::now();
        if (now < shortEnd)
            continue;
        if (!mTasks.backlog() || now > longEnd)
            break;
        std::this_thread::yield();
    }
    mTasks.endSpin();
}

// Returns whether the task is to be reported. No exception leaves this function:
// a failure is stored in the task and surfaces on the GUI thread.
bool TaskExecutor::runTask(kTask& task)
{
    // A task canceled while it waited in the queue is not processed any more.
    if (task.cancelRequested())
        return true;
    try {
        processTask(task);
    } catch (...) {
        task.setException(std::current_exception());
    }
    if (task.cancelRequested())
        return true;
    try {
        return !task.nextStep();
    } catch (...) {
        if (!task.unhandledException())
            task.setException(std::current_exception());
        return true;
    }
}
