#ifndef TASKQUE_H
#define TASKQUE_H

#include "ktask.h"

#include <deque>
#include <unordered_map>

// The tasks queued during one scheduling pass, filed by where they may run.
// Each list keeps its ready tasks ordered by filing, apart from the waiting
// ones, so taking the first ready task never walks past tasks that wait.
class TaskQue
{
public:
    enum ListId : int
    {
        cpuOnlyList,
        cpuPrefferedList,
        gpuPrefferedList,
        gpuOnlyList
    };

    TaskQue() = default;
    TaskQue(const TaskQue&) = delete;
    TaskQue& operator=(const TaskQue&) = delete;
    ~TaskQue();

    // Which list a task of the given support goes to, by the acceleration
    // preference (clamped into 0 to 4). A support outside 0 to 3 counts as CPU only.
    static ListId sListFor(const HardwareSupport support, const int accPreference);

    void addTask(const stdsptr<kTask>& task, const int accPreference);

    stdsptr<kTask> takeQuedForGpuProcessing();
    stdsptr<kTask> takeQuedForCpuProcessing();

    // For when no GPU thread will ever take them.
    void cancelGpuOnly();

    int countQued() const;
    bool allDone() const { return countQued() == 0; }
    int countIn(const ListId list) const { return mLists[list].count(); }

private:
    friend class kTask;
    // Called by a filed task of this pass.
    void taskReady(kTask* const task);
    void taskLeaves(kTask* const task);

    struct TaskList
    {
        // Ordered by filing; tasks are mostly filed ready, so mostly appended.
        std::deque<std::pair<quint64, stdsptr<kTask>>> ready;
        void insertReady(const quint64 seq, stdsptr<kTask>&& task);
        std::deque<std::pair<quint64, stdsptr<kTask>>>::iterator findReady(const quint64 seq);
        std::unordered_map<kTask*, stdsptr<kTask>> waiting;
        int count() const { return static_cast<int>(ready.size() + waiting.size()); }
    };

    stdsptr<kTask> takeReady(const ListId list);
    template <typename Lists> stdsptr<kTask> takeFrom(const Lists& lists);

    static quint64 sNextSeq;
    TaskList mLists[4];
};

#endif // TASKQUE_H
