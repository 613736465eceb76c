#ifndef GPUEXECCONTROLLER_H
#define GPUEXECCONTROLLER_H

#include "execcontroller.h"

class GpuTaskExecutor;

// The GPU thread starts only with initialize(), once the share context exists.
class GpuExecController : public ExecController
{
public:
    GpuExecController(QObject* const parent);

    void initialize();

private:
    GpuTaskExecutor* gpuExecutor() const;
};

#endif // GPUEXECCONTROLLER_H
