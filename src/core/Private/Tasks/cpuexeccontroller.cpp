#include "cpuexeccontroller.h"

#include "cputaskexecutor.h"

CpuExecController::CpuExecController(QObject* const parent)
    : ExecController(new CpuTaskExecutor, parent)
{
    start();
}
