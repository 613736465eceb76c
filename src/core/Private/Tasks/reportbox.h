#ifndef REPORTBOX_H
#define REPORTBOX_H

#include "ktask.h"

#include <atomic>
#include <mutex>
#include <vector>

using TaskBatch = std::vector<stdsptr<kTask>>;

// Finished tasks of one kind of executor on their way to the GUI thread. One
// notification covers every report added until the GUI thread takes them, so
// a burst of short tasks costs one event, not one per task.
class ReportBox
{
public:
    // Returns whether the GUI thread has to be told.
    bool add(const stdsptr<kTask>& task)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTasks.push_back(task);
        mCount = static_cast<int>(mTasks.size());
        const bool post = !mPosted;
        mPosted = true;
        return post;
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
};

#endif // REPORTBOX_H
