#include "hddexeccontroller.h"

#include "hddtaskexecutor.h"

HddExecController::HddExecController(QObject* const parent)
    : ExecController(new HddTaskExecutor, parent)
{
    start();
}
