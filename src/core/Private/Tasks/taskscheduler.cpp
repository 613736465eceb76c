#include "taskscheduler.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <utility>

#include "Private/allowedcpus.h"
#include "Private/ksettings.h"
#include "complextask.h"
#include "cpuexeccontroller.h"
#include "cputaskexecutor.h"
#include "gpuexeccontroller.h"
#include "gputaskexecutor.h"
#include "hddexeccontroller.h"
#include "hddtaskexecutor.h"

TaskScheduler* TaskScheduler::sInstance = nullptr;

namespace {

// exit() runs the destructors of the executors' static queues while their threads may
// still sleep on them, which never returns: the threads end first.
void stopExecutorsAtExit()
{
    if (TaskScheduler::sInstance)
        TaskScheduler::sInstance->stopExecutorsForExit();
}

} // namespace

// A call into the scheduler, counted while it runs; the callbacks owed meanwhile wait for
// the outermost one to end. A call the event loop made (a report's handling) pays them as
// it ends, with payOwed; whatever is still owed when the outermost call is left, by a
// queueing call or by an exception, goes to one posted event.
class TaskScheduler::Entry
{
public:
    explicit Entry(TaskScheduler& scheduler) : mScheduler(scheduler) { mScheduler.mEntered++; }
    ~Entry()
    {
        if (--mScheduler.mEntered == 0)
            mScheduler.noteOwed();
    }
    Q_DISABLE_COPY(Entry)

    // Only from a call the event loop made, at its end.
    void payOwed() const
    {
        if (mScheduler.mayPayAt(1))
            mScheduler.payOwedCallbacks();
    }

private:
    TaskScheduler& mScheduler;
};

TaskScheduler::TaskScheduler() : TaskScheduler(AllowedCpus::sCount()) {}

TaskScheduler::TaskScheduler(const int cpuThreads)
{
    sInstance = this;
    qRegisterMetaType<stdsptr<kTask>>("stdsptr<kTask>");
    const int count = qMax(1, cpuThreads);
    for (int i = 0; i < count; i++) {
        const auto exec = std::make_shared<CpuExecController>(this);
        connect(exec.get(), &ExecController::finishedTasksSignal, this,
                &TaskScheduler::afterCpuGpuTasksFinished);
        mCpuExecutors.append(exec);
    }
    mHddExecutor = std::make_shared<HddExecController>(this);
    connect(mHddExecutor.get(), &ExecController::finishedTasksSignal, this,
            &TaskScheduler::afterHddTasksFinished);
    mGpuExecutor = std::make_shared<GpuExecController>(this);
    connect(mGpuExecutor.get(), &ExecController::finishedTasksSignal, this,
            &TaskScheduler::afterCpuGpuTasksFinished);
    connect(mGpuExecutor->thread(), &QThread::finished, this, &TaskScheduler::gpuThreadEnded);
    // registered after the statics were made, so it runs before they go
    static const bool atExit = std::atexit(stopExecutorsAtExit) == 0;
    Q_UNUSED(atExit)
}

void TaskScheduler::stopExecutorsForExit()
{
    // Ask every thread first, so they all wind down together, then wait.
    for (const auto& exec : mCpuExecutors)
        exec->stop();
    mHddExecutor->stop();
    mGpuExecutor->stop();
    for (const auto& exec : mCpuExecutors)
        exec->stopAndWait();
    mHddExecutor->stopAndWait();
    mGpuExecutor->stopAndWait();
}

TaskScheduler::~TaskScheduler()
{
    stopExecutorsForExit();
    // Reports still on their way died with the controllers, and nothing takes
    // what is left in the queues any more.
    TaskExecutor::sTaskFinishSignals = 0;
    CpuTaskExecutor::sClear();
    CpuTaskExecutor::sSetBacklog(false);
    HddTaskExecutor::sClear();
    GpuTaskExecutor::sClear();
    mQueHandler.clear();
    mHddTasks.clear();
    mComplexTasks.clear();
    if (sInstance == this)
        sInstance = nullptr;
}

void TaskScheduler::initializeGpu()
{
    const Entry entry(*this);
    try {
        mGpuExecutor->initialize();
    } catch (...) {
        RuntimeThrow("Failed to initialize GPU execution controler.");
    }
    mGpuAvailable = true;
    mGpuEnded = false;
    processNextTasks();
}

void TaskScheduler::gpuThreadEnded()
{
    const Entry entry(*this);
    mGpuAvailable = false;
    mGpuEnded = true;
    // Nothing takes these any more: they end canceled instead of waiting forever.
    QList<stdsptr<kTask>> stranded;
    GpuTaskExecutor::sTakeAll(stranded);
    for (const auto& task : stranded) {
        task->cancel();
        taskReturned(task);
    }
    mQueHandler.cancelGpuOnly();
    processNextTasks();
    callAllTasksFinishedFunc();
    entry.payOwed();
}

int TaskScheduler::accPreference() const
{
    // Without a GPU thread, tasks that can run on the CPU go there.
    if (mGpuEnded)
        return 0;
    const auto settings = kSettings::sInstance;
    return qBound(0, settings ? settings->accPreference : 2, 4);
}

int TaskScheduler::cpuThreadsCap() const
{
    const auto settings = kSettings::sInstance;
    return settings ? settings->cpuThreadsCap : 0;
}

void TaskScheduler::queCpuTask(const stdsptr<kTask>& task)
{
    if (task->isFiled())
        return;
    const Entry entry(*this);
    if (mGpuEnded && task->hardwareSupport() == HardwareSupport::gpuOnly) {
        // No GPU thread will ever take it.
        task->cancel();
        return;
    }
    mQueHandler.addTask(task, accPreference());
    if (!task->readyToBeProcessed())
        return;
    if (task->hardwareSupport() != HardwareSupport::cpuOnly) {
        if (processNextQuedGpuTask())
            return;
    }
    processNextQuedCpuTask();
}

void TaskScheduler::queHddTask(const stdsptr<kTask>& task)
{
    if (task->isFiled())
        return;
    const Entry entry(*this);
    mHddTasks.append(task);
    setFiled(*task, true);
    processNextQuedHddTask();
}

void TaskScheduler::queTasks()
{
    const Entry entry(*this);
    queScheduledCpuTasks();
    processNextQuedHddTask();
}

void TaskScheduler::queScheduledCpuTasks()
{
    const Entry entry(*this);
    removeCanceled();
    if (!mAlwaysQue && !shouldQueMoreCpuTasks())
        return;
    mQueuing = true;
    mQueHandler.beginQue();
    try {
        if (mSceneQueFunc)
            mSceneQueFunc();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    mQueHandler.endQue();
    mQueuing = false;
    const bool rerun = std::exchange(mRerunAfterPass, false);
    if (rerun || !mQueHandler.isEmpty())
        processNextTasks();
}

// A task that ended before it reached an executor may have released others.
// Within a pass they wait for its end, which dispatches anyway: a pass of many
// boxes drawn at once would otherwise dispatch again for each of them.
void TaskScheduler::rerunDispatch()
{
    if (mQueuing)
        mRerunAfterPass = true;
    else
        processNextTasks();
}

void TaskScheduler::addComplexTask(const qsptr<ComplexTask>& task)
{
    if (!task || task->done() || task->getValue() >= task->finishValue())
        return;
    mComplexTasks.append(task);
    emit complexTaskAdded(task.get());
    const auto remove = [this, ptr = task.get()]() {
        for (int i = 0; i < mComplexTasks.count(); i++) {
            if (mComplexTasks.at(i).get() != ptr)
                continue;
            mComplexTasks.removeAt(i);
            break;
        }
    };
    connect(task.get(), &ComplexTask::canceled, this, remove);
    connect(task.get(), &ComplexTask::finishedAll, this, remove);
}

bool TaskScheduler::startProcessing(const stdsptr<kTask>& task, const Hardware hardware)
{
    try {
        task->aboutToProcess(hardware);
    } catch (...) {
        task->setException(std::current_exception());
        finishTask(task);
        return false;
    }
    if (task->getState() > kTaskBase::PROCESSING) {
        // it ended at its start, here, as the last work perhaps
        callAllTasksFinishedFunc();
        return false;
    }
    markOut(*task, hardware);
    return true;
}

void TaskScheduler::processNextTasks()
{
    if (mCriticalMemoryState)
        return;
    removeCanceled();
    processNextQuedHddTask();
    processNextQuedGpuTask();
    processNextQuedCpuTask();
    oweUnderflow();
}

void TaskScheduler::oweUnderflow()
{
    if (mTaskUnderflowFunc && (shouldQueMoreCpuTasks() || shouldQueMoreHddTasks())) {
        mUnderflowOwed = true;
        noteOwed();
    }
}

// Owed outside every call into the scheduler (a task canceled by its owner, the end of
// a queueing call), the caller may still be inside a call of its own: the event loop pays.
void TaskScheduler::noteOwed()
{
    if (mayPayAt(0))
        postOwedCallbacks();
}

// At most one event on its way: whatever is owed when it arrives is paid once.
void TaskScheduler::postOwedCallbacks()
{
    if (mCallbacksPosted)
        return;
    mCallbacksPosted = true;
    QMetaObject::invokeMethod(this, &TaskScheduler::payPostedCallbacks, Qt::QueuedConnection);
}

void TaskScheduler::payPostedCallbacks()
{
    mCallbacksPosted = false;
    // Not in an event loop run inside a call into the scheduler or a callback: that call's
    // end settles what is owed.
    if (mayPayAt(0))
        payOwedCallbacks();
}

// Each callback is asked again here, since what was owed may have changed. An underflow
// owed while a callback runs waits for the next event; the all-finished call that the
// underflow call's own work owes is paid in this one.
void TaskScheduler::payOwedCallbacks()
{
    const QScopedValueRollback<bool> paying(mPaying, true);
    const auto repost = qScopeGuard([this]() {
        if (owesCallbacks())
            postOwedCallbacks();
    });
    const bool room = shouldQueMoreCpuTasks() || shouldQueMoreHddTasks();
    if (std::exchange(mUnderflowOwed, false) && mTaskUnderflowFunc && !mCriticalMemoryState &&
        room) {
        // a copy: the function may replace itself
        const auto func = mTaskUnderflowFunc;
        func();
    }
    if (std::exchange(mAllFinishedOwed, false))
        callAllTasksFinishedNow();
}

void TaskScheduler::callAllTasksFinishedNow()
{
    if (!allQuedTasksFinished())
        return;
    if (mAllTasksFinishedFunc) {
        // a copy: the function may replace itself
        const auto func = mAllTasksFinishedFunc;
        func();
    }
    emit finishedAllQuedTasks();
}

// Enough to last each thread twice the time until its reports tell the GUI
// thread to hand out more, if every task took as long as the longest recent one:
// a thread never holds much more work than that, so a task queued after an edit
// waits behind little, however the lengths are mixed. The least while nothing
// ran yet or memory is critical.
int TaskScheduler::sCpuHandOutPerThread(const float longestRunMicroseconds, const bool critical,
                                        const int most)
{
    if (critical || !(longestRunMicroseconds > 0))
        return sLeastHandOut;
    const float span = 2 * std::chrono::duration<float, std::micro>(ReportBox::sTellWithin).count();
    return static_cast<int>(qBound<float>(sLeastHandOut, span / longestRunMicroseconds, most));
}

// Takes ready tasks with take() and starts them on the hardware until cap have
// started or none is left, then hands those to deliver(batch, whether ready tasks
// are left). A task that ended at its start may have released others: the
// dispatch runs again for them, once the batch is out, so that it sees the
// batch queued and keeps its order.
template <typename Take, typename Deliver>
void TaskScheduler::handOut(const Hardware hardware, const int cap, const Take& take,
                            std::vector<stdsptr<kTask>>& batch, const Deliver& deliver)
{
    bool rerun = false;
    bool more = true;
    while (static_cast<int>(batch.size()) < cap) {
        auto task = take();
        if (!task) {
            more = false;
            break;
        }
        if (startProcessing(task, hardware))
            batch.push_back(std::move(task));
        else
            rerun = true;
    }
    deliver(batch, more);
    if (rerun)
        rerunDispatch();
}

void TaskScheduler::processNextQuedCpuTask()
{
    const float longest = CpuTaskExecutor::sReportBox().longRecentRunMicroseconds();
    const int perThread = sCpuHandOutPerThread(longest, mCriticalMemoryState, mMostCpuHandOut);
    const int cap = perThread * mCpuExecutors.count() - CpuTaskExecutor::sWaitingHint();
    if (cap >= 1) {
        auto batch = std::move(mBatch);
        batch.clear();
        const auto take = [this]() { return mQueHandler.takeQuedForCpuProcessing(); };
        handOut(Hardware::cpu, cap, take, batch, [this](auto& tasks, const bool more) {
            CpuTaskExecutor::sMoveTasks(tasks);
            CpuTaskExecutor::sSetBacklog(more);
            mBatch = std::move(tasks);
        });
    }
    // work just handed out is about to run: counting only the threads already on it would
    // show an idle bar through a whole burst that starts and ends between two dispatches
    const int inUse = busyCpuThreads() + CpuTaskExecutor::sWaitingHint();
    emit cpuUsageChanged(std::min(inUse, int(mCpuExecutors.count())));
}

bool TaskScheduler::processNextQuedGpuTask()
{
    // Tasks handed to a GPU thread that is not running would never come back.
    if (!mGpuAvailable)
        return false;
    const int cap = sGpuHandOut - GpuTaskExecutor::sWaitingHint();
    bool handed = false;
    if (cap >= 1) {
        std::vector<stdsptr<kTask>> batch;
        const auto take = [this]() { return mQueHandler.takeQuedForGpuProcessing(); };
        handOut(Hardware::gpu, cap, take, batch, [&handed](auto& tasks, bool) {
            handed = !tasks.empty();
            GpuTaskExecutor::sMoveTasks(tasks);
        });
    }
    emit gpuUsageChanged(GpuTaskExecutor::sUsageCount() > 0);
    return handed;
}

void TaskScheduler::processNextQuedHddTask()
{
    std::vector<stdsptr<kTask>> ready;
    for (int i = 0; i < mHddTasks.count();) {
        const auto& task = mHddTasks.at(i);
        if (task->isCanceled()) {
            setFiled(*task, false);
            mHddTasks.removeAt(i);
        } else if (task->readyToBeProcessed()) {
            setFiled(*task, false);
            ready.push_back(mHddTasks.takeAt(i));
        } else {
            i++;
        }
    }
    // Started only once the list is settled, since their callbacks may queue
    // more; every ready disk task goes out at once.
    std::vector<stdsptr<kTask>> batch;
    auto next = ready.begin();
    const auto take = [&]() { return next == ready.end() ? nullptr : std::move(*next++); };
    handOut(Hardware::hdd, static_cast<int>(ready.size()), take, batch,
            [](auto& tasks, bool) { HddTaskExecutor::sMoveTasks(tasks); });
    emit hddUsageChanged(busyHddThreads() > 0);
}

void TaskScheduler::markOut(kTask& task, const Hardware hardware)
{
    task.mOutOn = static_cast<qint8>(hardware);
    mOut[static_cast<int>(hardware)]++;
}

void TaskScheduler::markBack(kTask& task)
{
    if (task.mOutOn < 0)
        return;
    mOut[task.mOutOn]--;
    task.mOutOn = -1;
}

void TaskScheduler::taskReturned(const stdsptr<kTask>& task)
{
    markBack(*task);
    finishTask(task);
}

void TaskScheduler::finishTask(const stdsptr<kTask>& task)
{
    // Callbacks run in the event loop: a failure there is reported and ends the
    // task canceled instead of leaving the GUI thread's loop.
    try {
        task->finishedProcessing();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
        if (!task->isCanceled())
            task->cancel();
    } catch (...) {
        gPrintException(false, "Unknown error", "0) Unknown error");
        if (!task->isCanceled())
            task->cancel();
    }
    // whichever task ends last, on whatever thread it ran
    callAllTasksFinishedFunc();
}

void TaskScheduler::afterStepsFinished(const stdsptr<kTask>& task)
{
    const Entry entry(*this);
    taskReturned(task);
    processNextTasks();
    callAllTasksFinishedFunc();
}

void TaskScheduler::afterCpuGpuTasksFinished(const TaskBatch& tasks)
{
    const Entry entry(*this);
    handleReports(tasks);
    drainArrivedReports();
    if (!cpuTasksBeingProcessed())
        queTasks();
    callAllTasksFinishedFunc();
    entry.payOwed();
}

void TaskScheduler::handleReports(const TaskBatch& tasks)
{
    // Every report is handled before the next dispatch, so one dispatch refills
    // the queues for the whole batch.
    for (const auto& task : tasks) {
        TaskExecutor::sTaskFinishSignals--;
        taskReturned(task);
    }
    processNextTasks();
}

// Short tasks come back while the previous batch is being handled. They are
// taken here, in the same wake-up, but never waited for: when nothing has
// arrived the GUI thread goes back to its event loop. The time limit keeps
// input and drawing going under a steady stream; what is left then has its
// own notification pending already, since taking reports re-arms it.
void TaskScheduler::drainArrivedReports()
{
    ReportBox* const boxes[] = {&CpuTaskExecutor::sReportBox(), &GpuTaskExecutor::sReportBox()};
    const QDeadlineTimer limit(sDrainLimitMs);
    bool arrived = true;
    while (arrived && !limit.hasExpired()) {
        arrived = false;
        for (const auto box : boxes) {
            if (!box->hasReports())
                continue;
            // A member's storage, taken out while in use: the callbacks may open
            // an event loop that comes back here.
            auto reports = std::move(mReports);
            reports.clear();
            box->takeInto(reports);
            arrived = arrived || !reports.empty();
            handleReports(reports);
            reports.clear();
            mReports = std::move(reports);
        }
    }
}

void TaskScheduler::afterHddTasksFinished(const TaskBatch& tasks)
{
    const Entry entry(*this);
    handleReports(tasks);
    if (!hddTaskBeingProcessed())
        queTasks();
    callAllTasksFinishedFunc();
    entry.payOwed();
}

int TaskScheduler::busyCpuThreads() const
{
    return CpuTaskExecutor::sUsageCount();
}

int TaskScheduler::busyHddThreads() const
{
    return HddTaskExecutor::sUsageCount();
}

int TaskScheduler::availableCpuThreads() const
{
    const int n = mCpuExecutors.count() - busyCpuThreads();
    const int cap = cpuThreadsCap();
    if (cap > 0 && cap <= n)
        return cap;
    return n;
}

bool TaskScheduler::overflowed() const
{
    const int limit = mAlwaysQue ? mCpuExecutors.count() : 1;
    return mQueHandler.countQues() >= limit;
}

bool TaskScheduler::shouldQueMoreCpuTasks() const
{
    if (mQueuing || overflowed() || availableCpuThreads() < 1)
        return false;
    if (mAlwaysQue)
        return true;
    return GpuTaskExecutor::sUsageCount() == 0;
}

bool TaskScheduler::shouldQueMoreHddTasks() const
{
    if (mQueuing || overflowed())
        return false;
    return mHddTasks.count() + HddTaskExecutor::sWaitingTasks() < sHddTasksWanted;
}

// A task handed out counts as unfinished until its report is handled, so "all
// finished" is never seen while work waits in an executor queue, runs, goes on
// to a further step or is on its way back; and the last report handled sees it.
bool TaskScheduler::allQuedCpuTasksFinished() const
{
    return mQueHandler.isEmpty() && tasksOut(Hardware::cpu) == 0;
}

bool TaskScheduler::allQuedGpuTasksFinished() const
{
    return mQueHandler.isEmpty() && tasksOut(Hardware::gpu) == 0;
}

bool TaskScheduler::allQuedHddTasksFinished() const
{
    return mHddTasks.isEmpty() && tasksOut(Hardware::hdd) == 0;
}

bool TaskScheduler::allQuedTasksFinished() const
{
    return allQuedCpuTasksFinished() && allQuedGpuTasksFinished() && allQuedHddTasksFinished() &&
           TaskExecutor::sTaskFinishSignals == 0;
}

void TaskScheduler::sClearAllFinishedFuncs()
{
    sSetTaskUnderflowFunc(nullptr);
    sSetAllTasksFinishedFunc(nullptr);
}

// Listened to by the all-tasks-finished function or through finishedAllQuedTasks.
bool TaskScheduler::allFinishedHeard() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&TaskScheduler::finishedAllQuedTasks);
    return mAllTasksFinishedFunc || isSignalConnected(signal);
}

void TaskScheduler::callAllTasksFinishedFunc()
{
    // asked first: it is false at nearly every task's end, and the other takes a lock
    if (!allQuedTasksFinished() || !allFinishedHeard())
        return;
    mAllFinishedOwed = true;
    noteOwed();
}

void TaskScheduler::enterCriticalMemoryState()
{
    mCriticalMemoryState = true;
}

void TaskScheduler::finishCriticalMemoryState()
{
    if (!mCriticalMemoryState)
        return;
    const Entry entry(*this);
    mCriticalMemoryState = false;
    queTasks();
    processNextTasks();
}

void TaskScheduler::clearTasks()
{
    const Entry entry(*this);
    mQueHandler.clear();
    const auto hddTasks = std::move(mHddTasks);
    mHddTasks.clear();
    for (const auto& task : hddTasks) {
        setFiled(*task, false);
        if (task->getState() == kTaskBase::QUED)
            task->cancel();
    }
    kTaskBase::sResetCanceledWhileQued();
    // Asked for directly, never inside a queueing call: the caller goes on after what
    // waited for the end (the document's scheduled steps among them) has run.
    mAllFinishedOwed = false;
    callAllTasksFinishedNow();
}

void TaskScheduler::removeCanceled()
{
    mQueHandler.removeEmpty();
    if (kTaskBase::sCanceledWhileQued() == 0)
        return;
    kTaskBase::sResetCanceledWhileQued();
    for (int i = 0; i < mHddTasks.count();) {
        const auto& task = mHddTasks.at(i);
        if (task->isCanceled()) {
            setFiled(*task, false);
            mHddTasks.removeAt(i);
        } else {
            i++;
        }
    }
    // a task canceled while queued ends without a report
    callAllTasksFinishedFunc();
}

void TaskScheduler::waitTillFinished()
{
    if (allQuedTasksFinished())
        return;
    QEventLoop loop;
    connect(this, &TaskScheduler::finishedAllQuedTasks, &loop, &QEventLoop::quit,
            Qt::QueuedConnection);
    // The signal comes when the last report is handled; the look now and then
    // covers the last queued task leaving canceled, which no report follows.
    QTimer recheck;
    connect(&recheck, &QTimer::timeout, &loop, [this, &loop]() {
        if (allQuedTasksFinished())
            loop.quit();
    });
    recheck.start(20);
    loop.exec();
}
