#ifndef QATOMICLIST_H
#define QATOMICLIST_H

#include <QList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// The shared queue of one kind of executor: a list with the mutex and condition
// variable its threads wait on.
template<typename T>
class QAtomicList
{
public:
    void append(const T& value)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mList.push_back(value);
            mSize = static_cast<int>(mList.size());
        }
        wake(1);
    }

    template<typename List>
    void append(const List& values)
    {
        if(values.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for(const auto& value : values) mList.push_back(value);
            mSize = static_cast<int>(mList.size());
        }
        wake(static_cast<int>(values.size()));
    }

    // A thread about to wait looks at the queue for a moment first; while it
    // does, new tasks need no wake-up for it. Checked again under the lock
    // before it sleeps, so no task is missed.
    void beginSpin() { mSpinning++; }
    void endSpin() { mSpinning--; }

    int count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int>(mList.size());
    }

    // Without the lock: only a hint for threads about to wait.
    int countHint() const { return mSize.load(std::memory_order_relaxed); }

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
        for(auto& value : mList) result.append(std::move(value));
        mList.clear();
        mSize = 0;
        return result;
    }

    std::mutex& mutex() { return mMutex; }
    std::condition_variable& condition() { return mCondition; }

    // Only with mutex() held.
    bool isEmptyLocked() const { return mList.empty(); }
    T takeFirstLocked()
    {
        T result = std::move(mList.front());
        mList.pop_front();
        mSize = static_cast<int>(mList.size());
        return result;
    }

private:
    // One sleeping thread per task beyond those already looking; a wake-up is a
    // system call, and waking more threads than tasks only makes them race.
    void wake(const int tasks)
    {
        const int toWake = tasks - mSpinning.load();
        if(toWake <= 0) return;
        if(toWake == 1) return mCondition.notify_one();
        if(toWake >= 4) return mCondition.notify_all();
        for(int i = 0; i < toWake; i++) mCondition.notify_one();
    }

    std::deque<T> mList;
    std::atomic<int> mSpinning{0};
    std::atomic<int> mSize{0};
    std::mutex mMutex;
    std::condition_variable mCondition;
};

#endif // QATOMICLIST_H
