#ifndef CPUTASKEXECUTOR_H
#define CPUTASKEXECUTOR_H

#include "taskexecutor.h"

// One of the CPU worker threads; they all share one queue.
class CpuTaskExecutor : public TaskExecutor
{
public:
    CpuTaskExecutor() : TaskExecutor(sUseCount, sTasks, sReports) {}

    static void sAddTask(const stdsptr<kTask>& task) { sTasks.append(task); }
    static void sAddTasks(const QList<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    static void sAddTasks(const std::vector<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    static int sWaitingTasks() { return sTasks.count(); }
    static void sClear()
    {
        sTasks.clear();
        sReports.clear();
    }
    static ReportBox& sReportBox() { return sReports; }
    static int sUsageCount() { return sUseCount; }

private:
    static std::atomic<int> sUseCount;
    static TaskQueue sTasks;
    static ReportBox sReports;
};

#endif // CPUTASKEXECUTOR_H
