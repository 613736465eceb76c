#ifndef REPORTBOX_H
#define REPORTBOX_H

#include "ktask.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

using TaskBatch = std::vector<stdsptr<kTask>>;

// Finished tasks of one kind of executor on their way to the GUI thread. One
// notification covers every report added until the GUI thread takes them, so
// a burst of short tasks costs one event, not one per task. The box also keeps
// how long the kind's tasks take to run, for the scheduler to size what it hands out.
class ReportBox
{
public:
    using Clock = std::chrono::steady_clock;

    // How long a report may wait untold while its thread goes on with queued work:
    // half a display frame, as results show no faster than that. Each wake-up of
    // the GUI thread costs it tens of microseconds, so fewer of them leave it free.
    static constexpr std::chrono::milliseconds sTellWithin{8};

    // Returns whether the GUI thread has to be told now. While workLeft (more queued
    // work than the threads can start at once) the telling waits for a later report,
    // up to sTellWithin, so the GUI thread wakes once for several; a thread that
    // runs out of work tells what is left untold first (tellUntold).
    // The box takes the reference: a thread that kept its own past this point could
    // be the last to let the task go, after the GUI thread is done with it.
    bool add(stdsptr<kTask> task, const bool workLeft = false)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return addLocked(std::move(task), workLeft, Clock::now());
    }

    // Like add, for a task that began to run at started: its run time goes into
    // the mean run time.
    bool add(stdsptr<kTask> task, const bool workLeft, const Clock::time_point started)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto now = Clock::now();
        const float ran = std::chrono::duration<float, std::micro>(now - started).count();
        const float mean = mMeanRunUs.load(std::memory_order_relaxed);
        // a moving mean, so that it follows when the kind of work changes
        mMeanRunUs.store(mean < 0 ? ran : mean + (ran - mean) / sMeanWeight,
                         std::memory_order_relaxed);
        return addLocked(std::move(task), workLeft, now);
    }

    // Any thread: the mean time in microseconds the latest tasks took to run,
    // negative before the first.
    float meanRunMicroseconds() const { return mMeanRunUs.load(std::memory_order_relaxed); }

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

    void clear()
    {
        take();
        mMeanRunUs = -1;
    }

private:
    // how many of the latest run times the mean mostly follows
    static constexpr float sMeanWeight = 8;

    bool addLocked(stdsptr<kTask> task, const bool workLeft, const Clock::time_point now)
    {
        mTasks.push_back(std::move(task));
        mCount = static_cast<int>(mTasks.size());
        if (mPosted)
            return false;
        if (mTasks.size() == 1)
            mFirstUntold = now;
        if (workLeft && now - mFirstUntold < sTellWithin)
            return false;
        mPosted = true;
        return true;
    }

    std::mutex mMutex;
    TaskBatch mTasks;
    std::atomic<int> mCount{0};
    bool mPosted = false;
    Clock::time_point mFirstUntold;
    std::atomic<float> mMeanRunUs{-1};
};

#endif // REPORTBOX_H
