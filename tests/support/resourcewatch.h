#ifndef RESOURCEWATCH_H
#define RESOURCEWATCH_H

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace kelotest {

// Ends the process, saying so with its figures on standard error, once it has lived longer than
// the seconds or holds more than the megabytes of memory beyond what it held when the watch
// began: a read that grows a grid row by row for minutes, or a stroke painted without end on a
// worker thread, never comes back to the test's own checks. Keeps the most it saw for the test
// to check and tell. Resident memory is read, which the sanitizers' builds count too.
class ResourceWatch
{
public:
    ResourceWatch(const double seconds, const long megabytes, const std::string& what)
        : mStart(Clock::now()), mBaseline(residentBytes()),
          mThread([this, seconds, megabytes, what] { watch(seconds, megabytes, what); })
    {
    }
    ~ResourceWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnded = true;
        }
        mDone.notify_all();
        mThread.join();
    }
    ResourceWatch(const ResourceWatch&) = delete;
    ResourceWatch& operator=(const ResourceWatch&) = delete;

    double seconds() const { return std::chrono::duration<double>(Clock::now() - mStart).count(); }
    // the most memory held beyond the start, as last seen
    long peakMegabytes() const
    {
        sample();
        return long(mPeak.load() >> 20);
    }

private:
    using Clock = std::chrono::steady_clock;

    static long residentBytes()
    {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        long resident = 0;
        statm >> pages >> resident;
        return resident * sysconf(_SC_PAGESIZE);
    }

    long sample() const
    {
        const long grown = residentBytes() - mBaseline;
        long peak = mPeak.load();
        while (grown > peak && !mPeak.compare_exchange_weak(peak, grown)) {
        }
        return grown;
    }

    void watch(const double seconds, const long megabytes, const std::string& what)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mDone.wait_for(lock, std::chrono::milliseconds(5), [this] { return mEnded; })) {
            const long grown = sample() >> 20;
            const double elapsed = this->seconds();
            if (grown <= megabytes && elapsed <= seconds)
                continue;
            std::fprintf(stderr, "%s: %ld MB more after %.1f s (at most %ld MB and %.0f s)\n",
                         what.c_str(), grown, elapsed, megabytes, seconds);
            std::_Exit(3);
        }
    }

    const Clock::time_point mStart;
    const long mBaseline;
    mutable std::atomic<long> mPeak{0};
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mEnded = false;
    std::thread mThread;
};

} // namespace kelotest

#endif // RESOURCEWATCH_H
