#include "execcontroller.h"

#include <QMetaMethod>
#include <QThread>

ExecController::ExecController(std::unique_ptr<TaskExecutor> executor, QObject* const parent)
    : QObject(parent), mExecutor(std::move(executor)), mThread(new QThread(this))
{
    qRegisterMetaType<stdsptr<kTask>>("stdsptr<kTask>");
    connect(mExecutor.get(), &TaskExecutor::reportsReady, this, &ExecController::takeReports,
            Qt::QueuedConnection);
}

ExecController::~ExecController()
{
    // the executor is freed after this, when nothing runs on it any more
    stopAndWait();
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
    const auto executor = mExecutor.get();
    QMetaObject::invokeMethod(
        executor, [executor]() { executor->start(); }, Qt::QueuedConnection);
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
