#ifndef QATOMICLIST_H
#define QATOMICLIST_H

#include <QList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// The shared queue of one kind of executor: a list with the mutex and condition
// variable its threads wait on.
//
// How its threads look, sleep and wake. A wake-up is a system call, and the filler
// is mostly the GUI thread, so the queue makes few of them:
// - A thread that finds the queue empty first looks at it for a moment without
//   the lock (beginSpin/endSpin); while one looks, a filler wakes nobody.
// - It then checks again under the lock and sleeps (waitLocked) with a timeout,
//   so no task is missed between its look and its sleep.
// - A filler wakes one sleeper, and only when nobody looks (wakeOneLocked).
//   The woken thread wakes the next while tasks are left that no looking thread
//   will take (takeFirstLocked), so a batch still reaches every thread; with
//   wakeEach the filler wakes them all at once instead.
// - While the filler holds back ready work (setBacklog), threads look longer
//   before they sleep, since more is on its way.
template <typename T> class QAtomicList
{
public:
    void append(const T& value)
    {
        bool toWake;
        {
            const auto lock = spinLock();
            mList.push_back(value);
            mSize.store(static_cast<int>(mList.size()), std::memory_order_release);
            toWake = wakeOneLocked();
        }
        if (toWake)
            mCondition.notify_one();
    }

    template <typename List> void append(const List& values)
    {
        if (values.empty())
            return;
        bool toWake;
        {
            const auto lock = spinLock();
            for (const auto& value : values)
                mList.push_back(value);
            mSize.store(static_cast<int>(mList.size()), std::memory_order_release);
            toWake = wakeOneLocked();
        }
        if (toWake)
            mCondition.notify_one();
    }

    // Like append, moving the values in; values is left empty with its storage.
    // wakeEach: for work wanted on several threads at once.
    void appendTaking(std::vector<T>& values, const bool wakeEach = false)
    {
        if (values.empty())
            return;
        int toWake;
        {
            const auto lock = spinLock();
            for (auto& value : values)
                mList.push_back(std::move(value));
            mSize.store(static_cast<int>(mList.size()), std::memory_order_release);
            const int unseen = static_cast<int>(values.size()) - mSpinning.load();
            toWake = wakeEach ? std::min(unseen, mSleeping) : wakeOneLocked();
        }
        values.clear();
        for (int i = 0; i < toWake; i++)
            mCondition.notify_one();
    }

    void beginSpin() { mSpinning++; }
    void endSpin() { mSpinning--; }

    void setBacklog(const bool backlog) { mBacklog.store(backlog, std::memory_order_relaxed); }
    bool backlog() const { return mBacklog.load(std::memory_order_relaxed); }

    // Threads taking from the queue, each counted while its loop runs.
    void addTaker() { mTakers++; }
    void removeTaker() { mTakers--; }
    int takersHint() const { return mTakers.load(std::memory_order_relaxed); }

    int count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int>(mList.size());
    }

    // Without the lock: only a hint for threads about to wait.
    int countHint() const { return mSize.load(std::memory_order_acquire); }

    void notifyAll()
    {
        // Taking the lock orders the wake-up after any waiter's check of its stop flag.
        std::lock_guard<std::mutex> lock(mMutex);
        mCondition.notify_all();
    }

    void clear()
    {
        std::deque<T> old;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            std::swap(old, mList);
            mSize = 0;
        }
    }

    QList<T> takeAll()
    {
        QList<T> result;
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& value : mList)
            result.append(std::move(value));
        mList.clear();
        mSize = 0;
        return result;
    }

    // The lock is held for a few instructions at a time, by several threads
    // at a high rate: a short spin on it saves most sleeps and wake-ups.
    std::unique_lock<std::mutex> spinLock()
    {
        for (int i = 0; i < sLockTries; i++) {
            if (mMutex.try_lock())
                return std::unique_lock<std::mutex>(mMutex, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        return std::unique_lock<std::mutex>(mMutex);
    }
    // Only with the lock of spinLock() held.
    bool isEmptyLocked() const
    {
        return mList.empty();
    }
    // Sets wakeAnother when the taker is to wake the next sleeper once the lock
    // is released.
    T takeFirstLocked(bool& wakeAnother)
    {
        T result = std::move(mList.front());
        mList.pop_front();
        const int left = static_cast<int>(mList.size());
        mSize.store(left, std::memory_order_release);
        wakeAnother = mSleeping > 0 && left > mSpinning.load();
        return result;
    }
    void wakeOne()
    {
        mCondition.notify_one();
    }
    // Sleeps until woken or the time is up; lock is one of spinLock().
    template <typename Duration>
    void waitLocked(std::unique_lock<std::mutex>& lock, const Duration& timeout)
    {
        mSleeping++;
        mCondition.wait_for(lock, timeout);
        mSleeping--;
    }

private:
    // tries at the lock before waiting for it
    static constexpr int sLockTries = 100;

    bool wakeOneLocked() const
    {
        return mSleeping > 0 && mSpinning.load() == 0;
    }

    std::deque<T> mList;
    int mSleeping = 0;
    std::atomic<bool> mBacklog{false};
    std::atomic<int> mSpinning{0};
    std::atomic<int> mTakers{0};
    std::atomic<int> mSize{0};
    std::mutex mMutex;
    std::condition_variable mCondition;
};

#endif // QATOMICLIST_H
