/*
 * Gives the base a disk executor and starts its thread at once.
 */
#include "hddexeccontroller.h"

#include "hddtaskexecutor.h"

HddExecController::HddExecController(QObject* const parent)
    : ExecController(std::make_unique<HddTaskExecutor>(), parent)
{
    start();
}
