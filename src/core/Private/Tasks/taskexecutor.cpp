#include "taskexecutor.h"

#include <chrono>

std::atomic<int> TaskExecutor::sTaskFinishSignals{0};

TaskExecutor::TaskExecutor(std::atomic<int>& useCount, TaskQueue& tasks)
    : mUseCount(useCount), mTasks(tasks)
{}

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
    while(!mStop) {
        stdsptr<kTask> task;
        {
            std::unique_lock<std::mutex> lock(mTasks.mutex());
            auto& list = mTasks.list();
            while(list.isEmpty()) {
                mTasks.condition().wait_for(lock, std::chrono::seconds(1));
                if(mStop) return;
            }
            task = list.takeFirst();
            // Counted busy before the lock goes, so a task is never in neither place.
            mUseCount++;
        }
        const bool report = runTask(*task);
        if(report) {
            sTaskFinishSignals++;
            emit finishedTask(task);
        }
        task.reset();
        mUseCount--;
    }
}

// Returns whether the task is to be reported. No exception leaves this function:
// a failure is stored in the task and surfaces on the GUI thread.
bool TaskExecutor::runTask(kTask& task)
{
    // A task canceled while it waited in the queue is not processed any more.
    if(task.cancelRequested()) return true;
    try {
        processTask(task);
    } catch(...) {
        task.setException(std::current_exception());
    }
    if(task.cancelRequested()) return true;
    try {
        return !task.nextStep();
    } catch(...) {
        if(!task.unhandledException()) task.setException(std::current_exception());
        return true;
    }
}
