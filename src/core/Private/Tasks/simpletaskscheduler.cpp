/*
 * Folds repeated requests into a single pending SimpleTask.
 */
#include "simpletaskscheduler.h"

#include "simpletask.h"

SimpleTaskScheduler::SimpleTaskScheduler(const std::function<void()>& function)
    : mFunction(function)
{
}

void SimpleTaskScheduler::schedule()
{
    if (mScheduled)
        return;
    const auto task = SimpleTask::sScheduleContexted(this, mFunction);
    // Reset on destruction, not on finished, which a throwing function would skip.
    connect(task, &QObject::destroyed, this, [this]() { mScheduled = false; });
    mScheduled = true;
}
