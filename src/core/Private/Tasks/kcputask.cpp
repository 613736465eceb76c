/*
 * Queues CPU tasks through the scheduler, whose instance must already exist.
 */
#include "kcputask.h"

#include "taskscheduler.h"

void kCpuTask::queTaskNow()
{
    TaskScheduler::sInstance->queCpuTask(ref<kTask>());
}
