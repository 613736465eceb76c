#ifndef REPORTBOX_H
#define REPORTBOX_H

#include "ktask.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

using TaskBatch = std::vector<stdsptr<kTask>>;

// Finished tasks of one kind of executor on their way to the GUI thread. One
// notification covers every report added until the GUI thread takes them, so
// a burst of short tasks costs one event, not one per task. The box also keeps
// how long the kind's recent tasks took to run, for the scheduler to size what it
// hands out.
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

    // Like add, for a task that began to run at started: its run time joins the
    // recent run times.
    bool add(stdsptr<kTask> task, const bool workLeft, const Clock::time_point started)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto now = Clock::now();
        addRunTime(std::chrono::duration<float, std::micro>(now - started).count());
        return addLocked(std::move(task), workLeft, now);
    }

    // Any thread: a long run time of the sRecentRuns latest, in microseconds, which
    // only sOutliers of them exceed; negative before the first. Work of mixed
    // lengths is bounded by its long tasks, which a mean of mostly short ones
    // hides; a few outliers, such as a thread preempted mid-task, do not count.
    float longRecentRunMicroseconds() const { return mLongRunUs.load(std::memory_order_relaxed); }

    // A telling the GUI thread has not acted on within this is sent again. A call queued
    // before it that opens an event loop (a message box shown later) runs first, and that loop
    // wakes only for what is posted after the call began: the reports behind it would wait
    // until the box closes, and work the box's owner waits for would never end meanwhile.
    static constexpr std::chrono::milliseconds sTellAgainAfter{500};

    // Returns whether reports wait untold, which the GUI thread has to be told of now, or
    // were told sTellAgainAfter ago and are still there.
    bool tellUntold()
    {
        if (!hasReports())
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        const auto now = Clock::now();
        if (mTasks.empty() || (mPosted && now - mPostedAt < sTellAgainAfter))
            return false;
        mPosted = true;
        mPostedAt = now;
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
        std::lock_guard<std::mutex> lock(mMutex);
        mRunCount = 0;
        mLongestCount = 0;
        mLongRunUs = -1;
    }

    // How many run times count as recent: enough that work with one long task in
    // twenty keeps several in view, few enough that a change of work is followed soon.
    static constexpr int sRecentRuns = 256;
    static constexpr int sOutliers = 3;

private:
    struct Run
    {
        float us;
        quint64 seq;
    };

    // The longest runs are kept aside and found again only when one of them leaves
    // the window, so a run time mostly costs a few comparisons.
    void addRunTime(const float ran)
    {
        const quint64 seq = mRunCount++;
        mRunsUs[seq % sRecentRuns] = ran;
        const auto left =
            std::find_if(mLongest.begin(), mLongest.begin() + mLongestCount,
                         [seq](const Run& run) { return run.seq + sRecentRuns == seq; });
        if (left != mLongest.begin() + mLongestCount) {
            mLongestCount = 0;
            const quint64 first = mRunCount - std::min<quint64>(mRunCount, sRecentRuns);
            for (quint64 i = first; i < mRunCount; i++)
                keepIfLong({mRunsUs[i % sRecentRuns], i});
        } else {
            keepIfLong({ran, seq});
        }
        mLongRunUs.store(mLongest[mLongestCount - 1].us, std::memory_order_relaxed);
    }

    // mLongest stays sorted, longest first
    void keepIfLong(const Run run)
    {
        int i = mLongestCount;
        if (i == static_cast<int>(mLongest.size())) {
            if (run.us <= mLongest[i - 1].us)
                return;
            i--;
        } else {
            mLongestCount++;
        }
        for (; i > 0 && mLongest[i - 1].us < run.us; i--)
            mLongest[i] = mLongest[i - 1];
        mLongest[i] = run;
    }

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
        mPostedAt = now;
        return true;
    }

    std::mutex mMutex;
    TaskBatch mTasks;
    std::atomic<int> mCount{0};
    bool mPosted = false;
    Clock::time_point mPostedAt;
    Clock::time_point mFirstUntold;
    // the latest run times, the next to go at mRunCount modulo their count
    std::array<float, sRecentRuns> mRunsUs{};
    quint64 mRunCount = 0;
    std::array<Run, sOutliers + 1> mLongest{};
    int mLongestCount = 0;
    std::atomic<float> mLongRunUs{-1};
};

#endif // REPORTBOX_H
