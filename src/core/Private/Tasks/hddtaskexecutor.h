#ifndef HDDTASKEXECUTOR_H
#define HDDTASKEXECUTOR_H

#include "taskexecutor.h"

// The single disk thread: file reads and writes, temporary files, encoding steps.
class HddTaskExecutor : public TaskExecutor
{
public:
    HddTaskExecutor() : TaskExecutor(sUseCount, sTasks, sReports) {}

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

#endif // HDDTASKEXECUTOR_H
