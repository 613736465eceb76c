#include "ktask.h"

#include "taskque.h"
#include "taskscheduler.h"

void kTask::queTask()
{
    const auto state = getState();
    if (state == QUED || state == PROCESSING)
        return;
    setState(QUED);
    afterQued();
    queTaskNow();
}

void kTask::dependenciesReleased()
{
    if (mQue && readyToBeProcessed())
        mQue->taskReady(this);
}

void kTask::leaveQues()
{
    // Queued again by its own cancel callbacks: its entry stays.
    if (!isCanceled() || !mFiled)
        return;
    // Last: leaving the pass may drop the last reference to this task.
    if (mQue)
        mQue->taskLeaves(this);
    else if (mFiled)
        noteCanceledWhileQued();
    // this may be gone; when it was the last work left, all work has ended
    if (const auto scheduler = TaskScheduler::sInstance)
        scheduler->callAllTasksFinishedFunc();
}

void kTask::aboutToProcess(const Hardware hardware)
{
    setState(PROCESSING);
    beforeProcessing(hardware);
}
