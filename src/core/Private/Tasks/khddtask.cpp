/*
 * Queues disk tasks through the scheduler, whose instance must already exist.
 */
#include "khddtask.h"

#include "taskscheduler.h"

void kHddTask::queTaskNow()
{
    TaskScheduler::sInstance->queHddTask(ref<kTask>());
}
