#ifndef EXECCONTROLLER_H
#define EXECCONTROLLER_H

#include "taskexecutor.h"

#include <QObject>

#include <memory>

class QThread;

// The GUI thread's handle of one worker thread: starts and stops it and relays
// its finish reports to the scheduler.
class ExecController : public QObject
{
    Q_OBJECT
public:
    ExecController(std::unique_ptr<TaskExecutor> executor, QObject* const parent);
    ~ExecController() override;

    void start();
    void stop();
    void stopAndWait();

    TaskExecutor* executor() const { return mExecutor.get(); }
    QThread* thread() const { return mThread; }

signals:
    void finishedTaskSignal(const stdsptr<kTask>& task, ExecController* controller);
    // All the reports that arrived together, after their finishedTaskSignal.
    void finishedTasksSignal(const TaskBatch& tasks, ExecController* controller);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void takeReports();

    // freed after the destructor waited for its thread
    const std::unique_ptr<TaskExecutor> mExecutor;
    QThread* const mThread;
    TaskBatch mReports;
    // Whether anything follows reports one by one; never reset, a
    // disconnected signal is only emitted in vain.
    bool mEachReportFollowed = false;
};

#endif // EXECCONTROLLER_H
