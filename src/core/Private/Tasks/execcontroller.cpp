#include "execcontroller.h"

#include <QThread>

ExecController::ExecController(TaskExecutor* const executor, QObject* const parent)
    : QObject(parent), mExecutor(executor), mThread(new QThread(this))
{
    qRegisterMetaType<stdsptr<kTask>>("stdsptr<kTask>");
    connect(mExecutor, &TaskExecutor::reportsReady, this, &ExecController::takeReports,
            Qt::QueuedConnection);
}

ExecController::~ExecController()
{
    stopAndWait();
    // The thread has ended, so nothing runs on the executor any more.
    delete mExecutor;
}

void ExecController::takeReports()
{
    const auto tasks = mExecutor->takeReports();
    if (tasks.empty())
        return;
    for (const auto& task : tasks)
        emit finishedTaskSignal(task, this);
    emit finishedTasksSignal(tasks, this);
}

void ExecController::start()
{
    mExecutor->resetStop();
    mExecutor->moveToThread(mThread);
    mThread->start();
    const auto executor = mExecutor;
    QMetaObject::invokeMethod(
        mExecutor, [executor]() { executor->start(); }, Qt::QueuedConnection);
}

void ExecController::stop()
{
    mExecutor->stop();
    mThread->quit();
}

void ExecController::stopAndWait()
{
    stop();
    mThread->wait();
}
