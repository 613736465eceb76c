#ifndef CPUTASKEXECUTOR_H
#define CPUTASKEXECUTOR_H

#include "kindtaskexecutor.h"

// One of the CPU worker threads; they all share one queue.
class CpuTaskExecutor : public KindTaskExecutor<CpuTaskExecutor>
{
};

#endif // CPUTASKEXECUTOR_H
