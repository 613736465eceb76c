#ifndef KELOTEST_LOOPGAPS_H
#define KELOTEST_LOOPGAPS_H

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace kelotest {

// While it lives, the longest time the calling thread's event loop was away: a precise timer
// of a short interval ticks, and each tick later than the interval says how long the loop did
// not turn, less the time the thread waited for a core that the machine gave to others (as
// the kernel counts it). What is left is the time the thread worked or waited on its own.
class LoopGaps
{
public:
    explicit LoopGaps(const int intervalMs = 5) : mInterval(intervalMs)
    {
        mTicks.setTimerType(Qt::PreciseTimer);
        mTicks.setInterval(intervalMs);
        QObject::connect(&mTicks, &QTimer::timeout, [this] { tick(); });
        mWaited = waitedMs();
        mSinceTick.start();
        mTicks.start();
    }
    LoopGaps(const LoopGaps&) = delete;
    LoopGaps& operator=(const LoopGaps&) = delete;

    // in milliseconds
    qint64 longest() const { return mLongest; }
    // the same, the waits for a core counted in
    qint64 longestWall() const { return mLongestWall; }

private:
    // the thread's time on the run queue, 0 where the kernel does not tell it
    static qint64 waitedMs()
    {
        std::FILE* const file = std::fopen("/proc/thread-self/schedstat", "r");
        if (!file)
            return 0;
        unsigned long long ran = 0;
        unsigned long long waited = 0;
        const bool read = std::fscanf(file, "%llu %llu", &ran, &waited) == 2;
        std::fclose(file);
        return read ? qint64(waited / 1000000) : 0;
    }

    void tick()
    {
        const qint64 wall = mSinceTick.restart() - mInterval;
        const qint64 waited = waitedMs();
        mLongestWall = qMax(mLongestWall, wall);
        mLongest = qMax(mLongest, wall - (waited - mWaited));
        mWaited = waited;
    }

    const qint64 mInterval;
    QTimer mTicks;
    QElapsedTimer mSinceTick;
    qint64 mWaited = 0;
    qint64 mLongest = 0;
    qint64 mLongestWall = 0;
};

} // namespace kelotest

#endif // KELOTEST_LOOPGAPS_H
