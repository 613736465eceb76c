/*
 * Turns kernel and heap figures into a memory state and a number of bytes to free, and emits both,
 * in the normal state too. Free memory is compared with the thresholds first; the room under the
 * cap counts only when enough is free. A measurement that throws emits no state.
 */
#include "memorychecker.h"

#include "Private/ksettings.h"
#include "exceptions.h"
#include "heapallocator.h"
#include "meminfo.h"

#include <climits>
#include <cstdio>

namespace {

// In 64 bits: 20 % of more than 102 GiB in kB overflows an int product.
intKB percentOf(const intKB total, const int percent)
{
    return intKB(int(qint64(total.value) * percent / 100));
}

// The kernel's free, cached and buffer memory in kB; throws in the checker's name.
int kernelFreeKB()
{
    static const char* const sPatterns[] = {"MemFree: %d kB", "Cached: %d kB", "Buffers: %d kB"};
    int sum = 0;
    int matched = 0;
    const bool opened = Meminfo::readLines([&](const char* line) {
        for (const char* pattern : sPatterns) {
            int value = 0;
            // The pattern has to match from the start of the line, so "SwapCached:" is not taken
            // for "Cached:".
            if (std::sscanf(line, pattern, &value) == 1) {
                sum += value;
                matched++;
                break;
            }
        }
        return matched < 3;
    });
    if (!opened)
        RuntimeThrow("Failed to open /proc/meminfo");
    if (matched < 3)
        RuntimeThrow("Entries missing from /proc/meminfo");
    return sum;
}

int ramMBCap()
{
    return kSettings::sInstance ? kSettings::sInstance->ramMBCap : 0;
}

} // namespace

MemoryChecker::MemoryChecker(const intKB totalRam, QObject* const parent)
    : QObject(parent), mTotalRam(totalRam), mLowFreeKB(percentOf(totalRam, 20)),
      mVeryLowFreeKB(percentOf(totalRam, 15)), mCriticalFreeKB(percentOf(totalRam, 10))
{
}

void MemoryChecker::sGetFreeKB(intKB& roomKB, intKB& freeKB) const
{
    const int capMB = ramMBCap();
    const auto& allocator = gHeapAllocator();
    const HeapAllocator::Figures heap = allocator.figures();
    const int kernelKB = kernelFreeKB();
    const intKB allocatedKB(heap.allocated);
    if (capMB > 0)
        roomKB = intKB(intMB(capMB)) - allocatedKB;
    else if (mTotalRam.value > 0)
        roomKB = mTotalRam - allocatedKB;
    else // the RAM is unknown: no cap rather than a cap of nothing
        roomKB = intKB(INT_MAX);
    // Bytes the heap holds without using them are not free to the kernel, yet the application can
    // allocate them, so they are added.
    const longB spare = heap.held - heap.allocated;
    freeKB = intKB(kernelKB) + intKB(spare);
    if (spare.value > sReleaseBytes)
        allocator.release(longB(sReleaseBytes));
}

void MemoryChecker::checkMemory()
{
    intKB roomKB;
    intKB freeKB;
    try {
        sGetFreeKB(roomKB, freeKB);
    } catch (const std::exception& e) {
        reportOnce(e);
        return;
    }
    MemoryState state = NORMAL_MEMORY_STATE;
    longB bytesToFree(0);
    // With 1000000 kB of RAM the thresholds are 200000, 150000 and 100000 kB; 120000 kB free is
    // the very low state and asks for 80000 kB, the way back to the highest threshold.
    if (freeKB < mLowFreeKB) {
        if (freeKB < mCriticalFreeKB)
            state = CRITICAL_MEMORY_STATE;
        else if (freeKB < mVeryLowFreeKB)
            state = VERY_LOW_MEMORY_STATE;
        else
            state = LOW_MEMORY_STATE;
        bytesToFree = longB(mLowFreeKB - freeKB);
    } else if (roomKB.value < 0) {
        state = LOW_MEMORY_STATE;
        bytesToFree = longB(intKB(-roomKB.value));
    }
    emit handleMemoryState(state, bytesToFree);
    emit memoryCheckedKB(freeKB, mTotalRam);
}

void MemoryChecker::reportOnce(const std::exception& failure)
{
    const QString text = QString::fromUtf8(failure.what());
    if (mReported.contains(text))
        return;
    mReported.insert(text);
    // current_exception finds the failure only while it is being handled, so this method has to be
    // called from inside a catch block.
    emit measurementFailed(std::current_exception());
}
