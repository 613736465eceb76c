/*
 * Gives the base a CPU executor and starts its thread at once.
 */
#include "cpuexeccontroller.h"

#include "cputaskexecutor.h"

CpuExecController::CpuExecController(QObject* const parent)
    : ExecController(std::make_unique<CpuTaskExecutor>(), parent)
{
    start();
}
