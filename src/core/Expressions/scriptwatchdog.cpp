/*
 * Puts a deadline on engine calls by means of one background thread. A Guard creates an Entry with
 * its deadline and arms it; the thread sleeps until the earliest deadline it knows and interrupts
 * the engines whose entries have passed theirs. When the Guard ends, it disarms the entry first
 * and then lifts the interruption. The list of entries is shared under one mutex, and an engine
 * must outlive its Guard.
 */
#include "scriptwatchdog.h"

#include <QJSEngine>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

struct ScriptWatchdog::Guard::Entry
{
    QJSEngine* fEngine;
    Clock::time_point fDeadline;
    // Written by the watcher thread and read by timedOut without the mutex, hence atomic.
    std::atomic<bool> fInterrupted{false};
};

namespace {

std::atomic<int> gTimeLimitMs{1000};

class Watcher
{
public:
    ~Watcher()
    {
        {
            // Set under the mutex so that the thread cannot miss it between testing mStop and
            // starting to wait.
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mCondition.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

    void arm(ScriptWatchdog::Guard::Entry* entry)
    {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Started on first use; the new thread needs the mutex held here, so its first pass
            // already sees the entry.
            if (!mThread.joinable())
                mThread = std::thread([this]() { run(); });
            mEntries.push_back(entry);
            // a watcher waiting for a deadline will see the entry when it wakes
            wake = mIdle;
        }
        if (wake)
            mCondition.notify_all();
    }

    void disarm(ScriptWatchdog::Guard::Entry* entry)
    {
        // The watcher touches entries and engines only while holding this mutex, so once this
        // returns the Guard may free its entry.
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.erase(std::remove(mEntries.begin(), mEntries.end(), entry), mEntries.end());
    }

    void limitChanged() { mCondition.notify_all(); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStop) {
            Clock::time_point earliest = Clock::time_point::max();
            const auto now = Clock::now();
            for (const auto entry : mEntries) {
                if (entry->fInterrupted)
                    continue;
                if (entry->fDeadline <= now) {
                    entry->fInterrupted = true;
                    entry->fEngine->setInterrupted(true);
                } else {
                    earliest = std::min(earliest, entry->fDeadline);
                }
            }
            if (earliest == Clock::time_point::max()) {
                mIdle = true;
                // No deadline is pending, so this wait has no end of its own; mIdle tells arm that
                // it must notify.
                mCondition.wait(lock);
                mIdle = false;
            } else {
                mCondition.wait_until(lock, earliest);
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mCondition;
    std::vector<ScriptWatchdog::Guard::Entry*> mEntries;
    bool mIdle = false;
    bool mStop = false;
    std::thread mThread;
};

Watcher& watcher()
{
    static Watcher instance;
    return instance;
}

} // namespace

ScriptWatchdog::Guard::Guard(QJSEngine* engine)
    // an aggregate with an atomic: built in place, owned at once
    : mEntry(new Entry{engine, Clock::now() + std::chrono::milliseconds(gTimeLimitMs.load())})
{
    watcher().arm(mEntry.get());
}

ScriptWatchdog::Guard::~Guard()
{
    watcher().disarm(mEntry.get());
    // no longer watched: the flag cannot be set again behind our back
    if (mEntry->fInterrupted)
        mEntry->fEngine->setInterrupted(false);
}

bool ScriptWatchdog::Guard::timedOut() const
{
    return mEntry->fInterrupted;
}

void ScriptWatchdog::sSetTimeLimit(int ms)
{
    // Zero and negative limits become 1 ms. Calls already running keep the deadline they started
    // with.
    gTimeLimitMs = qMax(1, ms);
    watcher().limitChanged();
}

int ScriptWatchdog::sTimeLimit()
{
    return gTimeLimitMs;
}
