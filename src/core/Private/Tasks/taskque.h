#ifndef TASKQUE_H
#define TASKQUE_H

#include "ktask.h"

#include <deque>

// The tasks queued during one scheduling pass, filed by where they may run.
class TaskQue
{
public:
    using TaskList = std::deque<stdsptr<kTask>>;

    TaskQue() = default;
    TaskQue(const TaskQue&) = delete;
    TaskQue& operator=(const TaskQue&) = delete;
    ~TaskQue();

    // Files by the task's hardware support and the acceleration preference
    // (clamped into 0 to 4). A support outside 0 to 3 is taken as CPU only.
    void addTask(const stdsptr<kTask>& task, const int accPreference);

    stdsptr<kTask> takeQuedForGpuProcessing();
    stdsptr<kTask> takeQuedForCpuProcessing();

    // Drops the tasks canceled while they waited here.
    void removeCanceled();
    // For when no GPU thread will ever take them.
    void cancelGpuOnly();

    int countQued() const;
    bool allDone() const { return countQued() == 0; }

    const TaskList& gpuOnly() const { return mGpuOnly; }
    const TaskList& gpuPreffered() const { return mGpuPreffered; }
    const TaskList& cpuPreffered() const { return mCpuPreffered; }
    const TaskList& cpuOnly() const { return mCpuOnly; }

private:
    static stdsptr<kTask> takeReady(TaskList& list);

    TaskList mGpuOnly;
    TaskList mGpuPreffered;
    TaskList mCpuPreffered;
    TaskList mCpuOnly;
};

#endif // TASKQUE_H
