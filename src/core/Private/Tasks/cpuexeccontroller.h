/*
 * Controller of one CPU worker, which is running once construction ends.
 */
#ifndef CPUEXECCONTROLLER_H
#define CPUEXECCONTROLLER_H

#include "execcontroller.h"

class CpuExecController : public ExecController
{
public:
    CpuExecController(QObject* const parent);
};

#endif // CPUEXECCONTROLLER_H
