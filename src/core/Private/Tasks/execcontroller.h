#ifndef EXECCONTROLLER_H
#define EXECCONTROLLER_H

#include "taskexecutor.h"

#include <QObject>

class QThread;

// The GUI thread's handle of one worker thread: starts and stops it and relays
// its finish reports to the scheduler.
class ExecController : public QObject
{
    Q_OBJECT
public:
    ExecController(TaskExecutor* const executor, QObject* const parent);
    ~ExecController() override;

    void start();
    void stop();
    void stopAndWait();

    TaskExecutor* executor() const { return mExecutor; }
    QThread* thread() const { return mThread; }

signals:
    void finishedTaskSignal(const stdsptr<kTask>& task, ExecController* controller);

private:
    void finishedTask(const stdsptr<kTask>& task);

    TaskExecutor* const mExecutor;
    QThread* const mThread;
};

#endif // EXECCONTROLLER_H
