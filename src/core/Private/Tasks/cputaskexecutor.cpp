/*
 * Static definitions for the CPU executors: a use count starting at zero, and a task queue.
 */
#include "cputaskexecutor.h"

std::atomic<int> CpuTaskExecutor::sUseCount{0};
TaskQueue CpuTaskExecutor::sTasks;
