#ifndef HDDTASKEXECUTOR_H
#define HDDTASKEXECUTOR_H

#include "taskexecutor.h"

// The single disk thread: file reads and writes, temporary files, encoding steps.
class HddTaskExecutor : public TaskExecutor
{
public:
    HddTaskExecutor() : TaskExecutor(sUseCount, sTasks) {}

    static void sAddTask(const stdsptr<kTask>& task) { sTasks.append(task); }
    static void sAddTasks(const QList<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    static int sWaitingTasks() { return sTasks.count(); }
    static void sClear() { sTasks.clear(); }
    static int sUsageCount() { return sUseCount; }

private:
    static std::atomic<int> sUseCount;
    static TaskQueue sTasks;
};

#endif // HDDTASKEXECUTOR_H
