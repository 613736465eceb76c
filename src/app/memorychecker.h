#ifndef MEMORYCHECKER_H
#define MEMORYCHECKER_H

#include "memorysizes.h"

#include <QObject>
#include <QSet>

#include <exception>

// Compared by size: a higher value is a worse state.
enum MemoryState
{
    NORMAL_MEMORY_STATE = 0,
    LOW_MEMORY_STATE = 5,
    VERY_LOW_MEMORY_STATE = 15,
    CRITICAL_MEMORY_STATE = 30
};

// Measures free memory on the memory thread and turns each measurement into a state and the
// bytes to free. It touches no document data and no cache list.
class MemoryChecker : public QObject
{
    Q_OBJECT
public:
    // totalRam: the machine's RAM as the hardware probe found it, 0 when unknown. The
    // thresholds are 20, 15 and 10 % of it.
    explicit MemoryChecker(intKB totalRam, QObject* parent = nullptr);

    // roomKB: how much more the application may allocate under the cap; freeKB: memory
    // counted as free, the allocator's spare bytes included. Throws when the meminfo file
    // cannot be read. With more than 500 MiB spare, the allocator gives 500 MiB back.
    void sGetFreeKB(intKB& roomKB, intKB& freeKB) const;

    static constexpr qint64 sReleaseBytes = 524288000;

    intKB lowThreshold() const { return mLowFreeKB; }
    intKB veryLowThreshold() const { return mVeryLowFreeKB; }
    intKB criticalThreshold() const { return mCriticalFreeKB; }

public slots:
    // A measurement that fails skips the period; each failure is reported once per text.
    void checkMemory();

signals:
    void memoryCheckedKB(intKB freeKB, intKB totalKB);
    void handleMemoryState(MemoryState state, longB bytesToFree);
    void measurementFailed(std::exception_ptr failure);

private:
    void reportOnce(const std::exception& failure);

    const intKB mTotalRam;
    const intKB mLowFreeKB;
    const intKB mVeryLowFreeKB;
    const intKB mCriticalFreeKB;
    QSet<QString> mReported;
};

#endif // MEMORYCHECKER_H
