#ifndef KINDTASKEXECUTOR_H
#define KINDTASKEXECUTOR_H

#include "taskexecutor.h"

// The threads of one kind (Kind is the executor class itself) share one queue,
// one busy count and one box of finish reports; this gives each kind its own.
template <class Kind> class KindTaskExecutor : public TaskExecutor
{
public:
    KindTaskExecutor() : TaskExecutor(sUseCount, sTasks, sReports) {}

    static void sAddTask(const stdsptr<kTask>& task) { sTasks.append(task); }
    static void sAddTasks(const QList<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    static void sAddTasks(const std::vector<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    // Like sAddTasks, moving the tasks in; tasks is left empty with its storage.
    // wakeEach wakes a sleeping thread for each task at once.
    static void sMoveTasks(std::vector<stdsptr<kTask>>& tasks, const bool wakeEach = false)
    {
        sTasks.appendTaking(tasks, wakeEach);
    }
    static int sWaitingTasks() { return sTasks.count(); }
    // Without the lock: the count of a moment ago, which the threads only lower
    // meanwhile (a further step may add one, as it may right after a locked read).
    static int sWaitingHint() { return sTasks.countHint(); }
    static int sUsageCount() { return sUseCount; }
    static ReportBox& sReportBox() { return sReports; }
    // Whether ready work was held back from the queue for now (see QAtomicList).
    static void sSetBacklog(const bool backlog) { sTasks.setBacklog(backlog); }
    // Empties the queue into tasks.
    static void sTakeAll(QList<stdsptr<kTask>>& tasks) { tasks.append(sTasks.takeAll()); }
    static void sClear()
    {
        sTasks.clear();
        sReports.clear();
    }

private:
    static inline std::atomic<int> sUseCount{0};
    static inline TaskQueue sTasks;
    static inline ReportBox sReports;
};

#endif // KINDTASKEXECUTOR_H
