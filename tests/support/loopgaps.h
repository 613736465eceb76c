#ifndef KELOTEST_LOOPGAPS_H
#define KELOTEST_LOOPGAPS_H

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace kelotest {

// While it lives, the longest times the calling thread's event loop went without turning: a
// precise timer of a short interval ticks, and each tick later than the interval is a gap in
// which the loop did not turn. Three figures of the longest gap: its wall time; the same less
// the time the thread waited for a core the machine gave to others, as the kernel counts it
// where it does (what is left is the thread's work and its own waits: a dialog waiting for a
// check); and the thread's CPU time in it, which no busy machine adds to (an encoder opened on
// the thread works all the while it opens).
class LoopGaps
{
public:
    explicit LoopGaps(const int intervalMs = 5) : mInterval(intervalMs)
    {
        mTicks.setTimerType(Qt::PreciseTimer);
        mTicks.setInterval(intervalMs);
        QObject::connect(&mTicks, &QTimer::timeout, [this] { tick(); });
        mLast = sample();
        mSinceTick.start();
        mTicks.start();
    }
    LoopGaps(const LoopGaps&) = delete;
    LoopGaps& operator=(const LoopGaps&) = delete;

    // in milliseconds
    qint64 longest() const { return mLongest; }
    // the same, the waits for a core counted in
    qint64 longestWall() const { return mLongestWall; }
    // the thread's CPU time
    qint64 longestWork() const { return mLongestWork; }

private:
    struct Sample
    {
        // time on the run queue, 0 where the kernel does not count it
        qint64 waitedUs = 0;
        qint64 cpuUs = 0;
    };

    static Sample sample()
    {
        Sample s;
        if (std::FILE* const file = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long ran = 0;
            unsigned long long waited = 0;
            if (std::fscanf(file, "%llu %llu", &ran, &waited) == 2)
                s.waitedUs = qint64(waited / 1000);
            std::fclose(file);
        }
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        s.cpuUs = qint64(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000;
        return s;
    }

    void tick()
    {
        const qint64 wall = mSinceTick.restart() - mInterval;
        const Sample now = sample();
        mLongestWall = qMax(mLongestWall, wall);
        mLongest = qMax(mLongest, wall - (now.waitedUs - mLast.waitedUs) / 1000);
        mLongestWork = qMax(mLongestWork, (now.cpuUs - mLast.cpuUs) / 1000);
        mLast = now;
    }

    const qint64 mInterval;
    QTimer mTicks;
    QElapsedTimer mSinceTick;
    Sample mLast;
    qint64 mLongest = 0;
    qint64 mLongestWall = 0;
    qint64 mLongestWork = 0;
};

} // namespace kelotest

#endif // KELOTEST_LOOPGAPS_H
