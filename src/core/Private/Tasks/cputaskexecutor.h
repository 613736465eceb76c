#ifndef CPUTASKEXECUTOR_H
#define CPUTASKEXECUTOR_H

#include "cpuvectorstate.h"
#include "kindtaskexecutor.h"

// One of the CPU worker threads; they all share one queue.
class CpuTaskExecutor : public KindTaskExecutor<CpuTaskExecutor>
{
protected:
    // Every task starts with clean vector state: the task before may have left
    // the AVX upper halves in use, which slows the SSE code of the next.
    void processTask(kTask& task) override
    {
        gClearUpperVectorState();
        KindTaskExecutor::processTask(task);
    }
};

#endif // CPUTASKEXECUTOR_H
