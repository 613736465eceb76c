#ifndef TASKSCHEDULER_H
#define TASKSCHEDULER_H

#include "reportbox.h"
#include "smartPointers/selfref.h"
#include "taskquehandler.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <vector>

class ComplexTask;
class CpuExecController;
class GpuExecController;
class HddExecController;
class ExecController;

// The one dispatcher: decides on the GUI thread which ready task goes to which
// executor queue and when, and tells the application when all work is done.
//
// GUI thread only, except where a member says otherwise. Its two callbacks (the
// underflow and the all-tasks-finished function) and finishedAllQuedTasks never run
// inside a queueing call or a report's handling, so a callback that queues work is never
// re-entered from its own queueing call: they are owed, and paid once the outermost call
// into the scheduler has ended. A report's handling, which the event loop calls, pays them
// as it ends; what a queueing call leaves owed is paid by one event posted to the GUI
// thread's loop. Nothing is owed, and no event posted, for a call nobody listens to.
// clearTasks alone, asked for directly, makes the all-finished call before it returns.
class TaskScheduler : public QObject
{
    Q_OBJECT
public:
    TaskScheduler();
    // At least one CPU thread is made whatever the count.
    explicit TaskScheduler(const int cpuThreads);
    ~TaskScheduler() override;

    static TaskScheduler* sInstance;

    // Throws when the GPU thread's context cannot be made; fatal for the application.
    void initializeGpu();
    // True while the GPU thread runs and can take tasks.
    bool gpuAvailable() const { return mGpuAvailable; }
    // Any thread: whether a GPU thread takes tasks now (false without a scheduler).
    static bool sGpuAvailable() { return sInstance && sInstance->mGpuAvailable; }

    void queCpuTask(const stdsptr<kTask>& task);
    void queHddTask(const stdsptr<kTask>& task);
    void queTasks();
    void queScheduledCpuTasks();
    void addComplexTask(const qsptr<ComplexTask>& task);

    // A task handed out whose last step ran off the executors' reports (the
    // pieces of a CPU raster effect) is done; it counts as returned.
    void afterStepsFinished(const stdsptr<kTask>& task);

    int busyCpuThreads() const;
    int busyHddThreads() const;
    bool cpuTasksBeingProcessed() const { return busyCpuThreads() > 0; }
    bool hddTaskBeingProcessed() const { return busyHddThreads() > 0; }
    int cpuThreadCount() const { return mCpuExecutors.count(); }
    int availableCpuThreads() const;

    bool overflowed() const;
    bool shouldQueMoreCpuTasks() const;
    bool shouldQueMoreHddTasks() const;

    bool allQuedCpuTasksFinished() const;
    bool allQuedGpuTasksFinished() const;
    bool allQuedHddTasksFinished() const;
    bool allQuedTasksFinished() const;

    static bool sAllQuedCpuTasksFinished() { return sInstance->allQuedCpuTasksFinished(); }
    static bool sAllTasksFinished() { return sInstance->allQuedTasksFinished(); }
    static void sClearTasks() { sInstance->clearTasks(); }
    static void sSetTaskUnderflowFunc(const std::function<void()>& func)
    {
        sInstance->setTaskUnderflowFunc(func);
    }
    static void sSetAllTasksFinishedFunc(const std::function<void()>& func)
    {
        sInstance->setAllTasksFinishedFunc(func);
    }
    static void sClearAllFinishedFuncs();

    void setTaskUnderflowFunc(const std::function<void()>& func) { mTaskUnderflowFunc = func; }
    void setAllTasksFinishedFunc(const std::function<void()>& func)
    {
        mAllTasksFinishedFunc = func;
    }
    // whether either callback is set
    bool hasCallbacks() const { return mTaskUnderflowFunc || mAllTasksFinishedFunc; }
    // How the visible scenes queue their tasks during a scheduling pass; set by the document.
    void setSceneQueFunc(const std::function<void()>& func) { mSceneQueFunc = func; }
    // When nothing is left to do and the call or the signal is listened to, owes them;
    // see the class comment.
    void callAllTasksFinishedFunc();

    void setAlwaysQue(const bool alwaysQue) { mAlwaysQue = alwaysQue; }
    bool alwaysQue() const { return mAlwaysQue; }

    void enterCriticalMemoryState();
    void finishCriticalMemoryState();
    bool criticalMemoryState() const { return mCriticalMemoryState; }

    void clearTasks();
    void waitTillFinished();
    // Any thread but an executor's: stops every executor thread and waits for it; the
    // process's exit does so before the executors' statics go. Again, it does nothing new.
    void stopExecutorsForExit();

    // The settings followed (defaults without a settings object): the cap on
    // idle CPU threads used (0 or less: none) and the acceleration preference,
    // clamped into 0 to 4 since it comes from a hand-editable file.
    int cpuThreadsCap() const;
    int accPreference() const;

    const TaskQueHandler& queHandler() const { return mQueHandler; }
    int hddTaskCount() const { return mHddTasks.count(); }
    // Tasks handed to executors of the kind and not yet back, whatever state
    // the executors are in (queued, running, further steps, report on its way).
    int tasksOut(const Hardware hardware) const { return mOut[static_cast<int>(hardware)]; }
    const QList<qsptr<ComplexTask>>& complexTasks() const { return mComplexTasks; }

    // How many tasks each CPU thread may have waiting in the shared queue, when
    // the longest recent task ran longestRunMicroseconds (not above 0: unknown),
    // at most most.
    static int sCpuHandOutPerThread(float longestRunMicroseconds, bool criticalMemory,
                                    int most = sMostHandOut);
    // What a CPU thread is handed ahead at least, and at most by default: beyond
    // that a stream of tiny tasks would take the shared queue's lock for each task
    // as it is queued, against the threads taking them, instead of the rest waiting
    // in the scheduler's lists to go out in batches.
    static constexpr int sLeastHandOut = 3;
    static constexpr int sMostHandOut = 64;
    // The most each CPU thread is handed ahead; sLeastHandOut fixes the hand-out.
    void setMostCpuHandOut(const int perThread)
    {
        mMostCpuHandOut = qBound(sLeastHandOut, perThread, sMostHandOut);
    }

signals:
    void finishedAllQuedTasks();
    void hddUsageChanged(bool used);
    void gpuUsageChanged(bool used);
    void cpuUsageChanged(int used);
    void complexTaskAdded(ComplexTask* task);

private:
    // Dispatch: only the scheduler decides when ready tasks go out.
    void processNextTasks();
    void processNextQuedCpuTask();
    bool processNextQuedGpuTask();
    void processNextQuedHddTask();
    void rerunDispatch();
    template <typename Take, typename Deliver>
    void handOut(Hardware hardware, int cap, const Take& take, std::vector<stdsptr<kTask>>& batch,
                 const Deliver& deliver);

    // Reports, reached through the executor controllers.
    void afterCpuGpuTasksFinished(const TaskBatch& tasks);
    void afterHddTasksFinished(const TaskBatch& tasks);
    void handleReports(const TaskBatch& tasks);
    void drainArrivedReports();

    void finishTask(const stdsptr<kTask>& task);
    void taskReturned(const stdsptr<kTask>& task);
    bool startProcessing(const stdsptr<kTask>& task, const Hardware hardware);
    void removeCanceled();
    void gpuThreadEnded();

    // Callbacks: owed here, paid by payOwedCallbacks once no call into the scheduler runs.
    class Entry;
    void oweUnderflow();
    void noteOwed();
    void postOwedCallbacks();
    void payPostedCallbacks();
    void payOwedCallbacks();
    void callAllTasksFinishedNow();
    bool owesCallbacks() const { return mUnderflowOwed || mAllFinishedOwed; }
    // owes callbacks and may pay them now: within this many calls into the scheduler and not
    // already paying
    bool mayPayAt(const int entered) const
    {
        return mEntered == entered && !mPaying && owesCallbacks();
    }
    bool allFinishedHeard() const;

    // The only writers of a task's bookkeeping for the scheduler.
    static void setFiled(kTask& task, const bool filed) { task.mFiled = filed; }
    void markOut(kTask& task, const Hardware hardware);
    void markBack(kTask& task);

    // How long one wake-up may go on taking reports that keep arriving.
    static constexpr int sDrainLimitMs = 5;
    // Tasks waiting for the GPU thread at most: it runs one at a time.
    static constexpr int sGpuHandOut = 3;
    // Disk tasks filed or waiting below which the scene is asked for more.
    static constexpr int sHddTasksWanted = 2;

    int mMostCpuHandOut = sMostHandOut;
    bool mCriticalMemoryState = false;
    bool mAlwaysQue = false;
    bool mQueuing = false;
    // a dispatch is owed once the running pass ends
    bool mRerunAfterPass = false;
    // Read by worker threads routing further steps.
    std::atomic<bool> mGpuAvailable{false};
    bool mGpuEnded = false;
    // owed callbacks and whether the event that pays them is on its way
    bool mUnderflowOwed = false;
    bool mAllFinishedOwed = false;
    bool mCallbacksPosted = false;
    // calls into the scheduler running now, one inside another, and whether the owed
    // callbacks are being paid
    int mEntered = 0;
    bool mPaying = false;

    QList<qsptr<ComplexTask>> mComplexTasks;
    TaskQueHandler mQueHandler;
    QList<stdsptr<kTask>> mHddTasks;
    // Counted on the GUI thread only, when a task is handed out and when its
    // report is handled, so no moment between the two escapes them.
    int mOut[3] = {0, 0, 0};
    // A dispatch's storage, so that it costs no allocation; taken out while in
    // use, since a re-run dispatches again.
    std::vector<stdsptr<kTask>> mBatch;
    TaskBatch mReports;

    QList<stdsptr<CpuExecController>> mCpuExecutors;
    stdsptr<GpuExecController> mGpuExecutor;
    stdsptr<HddExecController> mHddExecutor;

    std::function<void()> mTaskUnderflowFunc;
    std::function<void()> mAllTasksFinishedFunc;
    std::function<void()> mSceneQueFunc;
};

#endif // TASKSCHEDULER_H
