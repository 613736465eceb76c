#ifndef TASKEXECUTOR_H
#define TASKEXECUTOR_H

#include "ktask.h"
#include "qatomiclist.h"
#include "reportbox.h"

#include <QObject>

#include <atomic>
#include <chrono>

using TaskQueue = QAtomicList<stdsptr<kTask>>;

// The loop of one worker thread: takes tasks from its kind's shared queue one at
// a time, processes them and reports each finished task back to the GUI thread.
class TaskExecutor : public QObject
{
    Q_OBJECT
public:
    TaskExecutor(std::atomic<int>& useCount, TaskQueue& tasks, ReportBox& reports);

    virtual void start();
    // Any thread. The loop ends at its next check; a stop requested before the
    // loop starts is kept.
    void stop();
    // GUI thread, before the thread starts again.
    void resetStop() { mStop = false; }
    bool stopRequested() const { return mStop; }

    // Finish reports emitted and not yet handled on the GUI thread.
    static std::atomic<int> sTaskFinishSignals;

    // GUI thread: the reports waiting, in the order they were made, into
    // tasks, which must be empty; see ReportBox::takeInto.
    void takeReports(TaskBatch& tasks) { mReports.takeInto(tasks); }

signals:
    // Reports are waiting; emitted once until they are taken.
    void reportsReady();

protected:
    void processLoop();
    virtual void processTask(kTask& task);

private:
    // How long a thread with nothing to do looks at its queue before it sleeps
    // (see QAtomicList): briefly, and longer while the scheduler holds back ready
    // work; the pauses between two looks at the clock.
    static constexpr std::chrono::microseconds sShortLook{50};
    static constexpr std::chrono::milliseconds sLongLook{2};
    static constexpr int sPausesPerLook = 32;

    // Returns false when the loop is to end.
    bool takeTask(stdsptr<kTask>& task);
    void spinForTasks();
    bool runTask(kTask& task);

    std::atomic<bool> mStop{false};
    std::atomic<int>& mUseCount;
    TaskQueue& mTasks;
    ReportBox& mReports;
};

#endif // TASKEXECUTOR_H
