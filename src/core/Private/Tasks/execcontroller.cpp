#include "execcontroller.h"

#include <QMetaMethod>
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
    // A member's storage, taken out while in use: the handlers may open an
    // event loop that comes back here.
    auto tasks = std::move(mReports);
    tasks.clear();
    mExecutor->takeReports(tasks);
    if (!tasks.empty()) {
        if (mEachReportFollowed) {
            for (const auto& task : tasks)
                emit finishedTaskSignal(task, this);
        }
        emit finishedTasksSignal(tasks, this);
    }
    tasks.clear();
    mReports = std::move(tasks);
}

void ExecController::connectNotify(const QMetaMethod& signal)
{
    // Remembered here: asking at each batch takes a lock the workers use too.
    if (signal == QMetaMethod::fromSignal(&ExecController::finishedTaskSignal))
        mEachReportFollowed = true;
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
