#ifndef CPUTASKEXECUTOR_H
#define CPUTASKEXECUTOR_H

#include "taskexecutor.h"

// One of the CPU worker threads; they all share one queue.
class CpuTaskExecutor : public TaskExecutor
{
public:
    CpuTaskExecutor() : TaskExecutor(sUseCount, sTasks) {}

    static void sAddTask(const stdsptr<kTask>& task) { sTasks.append(task); }
    static void sAddTasks(const QList<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    static int sWaitingTasks() { return sTasks.count(); }
    static void sClear() { sTasks.clear(); }
    static int sUsageCount() { return sUseCount; }

private:
    static std::atomic<int> sUseCount;
    static TaskQueue sTasks;
};

#endif // CPUTASKEXECUTOR_H
