/*
 * Static definitions for the disk executor: a use count starting at zero, and a task queue.
 */
#include "hddtaskexecutor.h"

std::atomic<int> HddTaskExecutor::sUseCount{0};
TaskQueue HddTaskExecutor::sTasks;
