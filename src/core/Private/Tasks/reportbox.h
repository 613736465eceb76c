#ifndef REPORTBOX_H
#define REPORTBOX_H

#include "ktask.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

using TaskBatch = std::vector<stdsptr<kTask>>;

// Finished tasks of one kind of executor on their way to the GUI thread. One
// notification covers every report added until the GUI thread takes them, so
// a burst of short tasks costs one event, not one per task.
class ReportBox
{
public:
    // How long a report may wait untold while its thread goes on with queued work.
    static constexpr std::chrono::milliseconds sTellWithin{2};

    // Returns whether the GUI thread has to be told now. While workLeft (more queued
    // work than the threads can start at once) the telling waits for a later report,
    // up to sTellWithin, so the GUI thread wakes once for several; a thread that
    // runs out of work tells what is left untold first (tellUntold).
    bool add(const stdsptr<kTask>& task, const bool workLeft = false)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTasks.push_back(task);
        mCount = static_cast<int>(mTasks.size());
        if (mPosted)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (mTasks.size() == 1)
            mFirstUntold = now;
        if (workLeft && now - mFirstUntold < sTellWithin)
            return false;
        mPosted = true;
        return true;
    }

    // Returns whether reports wait untold, which the GUI thread has to be told of now.
    bool tellUntold()
    {
        if (!hasReports())
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPosted || mTasks.empty())
            return false;
        mPosted = true;
        return true;
    }

    // GUI thread: the reports in the order they were made.
    TaskBatch take()
    {
        TaskBatch result;
        std::lock_guard<std::mutex> lock(mMutex);
        std::swap(result, mTasks);
        mCount = 0;
        mPosted = false;
        return result;
    }

    // Without the lock: only a hint.
    bool hasReports() const { return mCount.load(std::memory_order_relaxed) > 0; }

    // GUI thread: like take(), into tasks, which must be empty; their storage
    // goes back to the box, so a steady stream of reports allocates nothing.
    void takeInto(TaskBatch& tasks)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::swap(tasks, mTasks);
        mCount = 0;
        mPosted = false;
    }

    void clear() { take(); }

private:
    std::mutex mMutex;
    TaskBatch mTasks;
    std::atomic<int> mCount{0};
    bool mPosted = false;
    std::chrono::steady_clock::time_point mFirstUntold;
};

#endif // REPORTBOX_H
