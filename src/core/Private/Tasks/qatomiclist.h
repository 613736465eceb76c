#ifndef QATOMICLIST_H
#define QATOMICLIST_H

#include <QList>

#include <condition_variable>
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
            mList.append(value);
        }
        mCondition.notify_one();
    }

    void append(const QList<T>& values)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mList.append(values);
        }
        // One waiter per task is enough; waking more only makes them race.
        if(values.count() == 1) mCondition.notify_one();
        else mCondition.notify_all();
    }

    int count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mList.count();
    }

    void notifyAll()
    {
        // Taking the lock orders the wake-up after any waiter's check of its stop flag.
        std::lock_guard<std::mutex> lock(mMutex);
        mCondition.notify_all();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mList.clear();
    }

    std::mutex& mutex() { return mMutex; }
    std::condition_variable& condition() { return mCondition; }
    // Only with mutex() held.
    QList<T>& list() { return mList; }

private:
    QList<T> mList;
    std::mutex mMutex;
    std::condition_variable mCondition;
};

#endif // QATOMICLIST_H
