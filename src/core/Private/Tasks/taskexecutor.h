#ifndef TASKEXECUTOR_H
#define TASKEXECUTOR_H

#include "ktask.h"
#include "qatomiclist.h"

#include <QObject>

#include <atomic>

using TaskQueue = QAtomicList<stdsptr<kTask>>;

// The loop of one worker thread: takes tasks from its kind's shared queue one at
// a time, processes them and reports each finished task back to the GUI thread.
class TaskExecutor : public QObject
{
    Q_OBJECT
public:
    TaskExecutor(std::atomic<int>& useCount, TaskQueue& tasks);

    virtual void start();
    // Any thread. The loop ends at its next check; a stop requested before the
    // loop starts is kept.
    void stop();
    // GUI thread, before the thread starts again.
    void resetStop() { mStop = false; }
    bool stopRequested() const { return mStop; }

    // Finish reports emitted and not yet handled on the GUI thread.
    static std::atomic<int> sTaskFinishSignals;

signals:
    void finishedTask(const stdsptr<kTask>& task);

protected:
    void processLoop();
    virtual void processTask(kTask& task);

private:
    bool runTask(kTask& task);

    std::atomic<bool> mStop{false};
    std::atomic<int>& mUseCount;
    TaskQueue& mTasks;
};

#endif // TASKEXECUTOR_H
