/*
 * Lets a test task count and run GPU work and queue itself.
 */
#include "tasktestutils.h"

#include "Private/Tasks/taskscheduler.h"

void taskstest::SupportTask::processGpu(QOpenGLFunctions_3_3_Core* const gl,
                                        SwitchableContext& context)
{
    gpuProcessed++;
    if (gpuWork)
        gpuWork(gl, context);
}

void taskstest::SupportTask::queTaskNow()
{
    // Goes to the CPU queue whatever mSupport says.
    TaskScheduler::sInstance->queCpuTask(ref<kTask>());
}
