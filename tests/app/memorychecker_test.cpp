/*
 * Runs single memory checks on made-up readings and compares what the checker reports. The fixture
 * points the meminfo reader at a temporary file, fakes the heap's allocated and held byte counts,
 * and puts the RAM cap back afterwards. A test sets these inputs first and then calls check(),
 * which gathers both result signals into a Verdict. The last test also listens for
 * measurementFailed, because a failed measurement yields no verdict.
 */
#include "memorychecker.h"

#include "Private/ksettings.h"
#include "heapfixture.h"
#include "meminfofixture.h"

#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// What one check reported.
struct Verdict
{
    int checks = 0;
    MemoryState state = NORMAL_MEMORY_STATE;
    qint64 bytesToFree = -1;
    int freeKB = -1;
    int totalKB = -1;
};

// The receiver is the context of both connections and dies on return, which disconnects them.
// Without that, a second check on the same checker would still write into the first call's
// verdict. If no signal arrives, checks stays 0 and the numbers stay -1.
Verdict check(MemoryChecker& checker)
{
    Verdict verdict;
    QObject receiver;
    QObject::connect(&checker, &MemoryChecker::handleMemoryState, &receiver,
                     [&](MemoryState state, longB bytes) {
                         verdict.checks++;
                         verdict.state = state;
                         verdict.bytesToFree = bytes.value;
                     });
    QObject::connect(&checker, &MemoryChecker::memoryCheckedKB, &receiver,
                     [&](intKB freeKB, intKB total) {
                         verdict.freeKB = freeKB.value;
                         verdict.totalKB = total.value;
                     });
    checker.checkMemory();
    return verdict;
}

// Only MemFree, Buffers and Cached should add up to the free memory; the other lines are decoys.
// SwapCached contains the word Cached, so a loose match would pick up its 777. Buffers precedes
// Cached in the text, so the arguments are passed in another order than the parameters.
QByteArray meminfoText(const int memFree, const int cached, const int buffers)
{
    return QString("MemTotal: 99 kB\nMemFree: %1 kB\nMemAvailable: 1 kB\nBuffers: %2 kB\n"
                   "Cached: %3 kB\nSwapCached: 777 kB\n")
        .arg(memFree)
        .arg(buffers)
        .arg(cached)
        .toLatin1();
}

class MemoryCheckerTest : public ::testing::Test
{
protected:
    MeminfoFixture mMeminfo;
    HeapFixture mHeap;
    QScopedValueRollback<int> mCap{kSettings::sInstance->ramMBCap, 0};
};

} // namespace

// 20, 15 and 10 % of 1000003 kB are 200000.6, 150000.45 and 100000.3: truncated to whole kB.
TEST_F(MemoryCheckerTest, TurnsEachMeasurementIntoAStateAndTheBytesToFree)
{
    // The shortfall is measured from the 20 % mark whatever the state: 150000 kB free is 50000
    // short of 200000. Above a cap the excess allocation counts, so 300 MiB against 100 leaves
    // 200. In the last row 20 % of 134217728 kB is 26843545, and 20971520 free is 5872025 short;
    // times 1024 that exceeds an int, hence the qint64 cast before multiplying.
    const struct
    {
        const char* name;
        int totalKB;
        int kernelFreeKB;
        qint64 allocated;
        qint64 held;
        int capMB;
        MemoryState state;
        qint64 bytesToFree;
    } cases[] = {
        {"at the low threshold", 1000003, 200000, 0, 0, 0, NORMAL_MEMORY_STATE, 0},
        {"one kB below it", 1000003, 199999, 0, 0, 0, LOW_MEMORY_STATE, 1024},
        {"at the very low threshold", 1000003, 150000, 0, 0, 0, LOW_MEMORY_STATE, 50000 * 1024},
        {"below it", 1000003, 149999, 0, 0, 0, VERY_LOW_MEMORY_STATE, 50001 * 1024},
        {"at the critical threshold", 1000003, 100000, 0, 0, 0, VERY_LOW_MEMORY_STATE,
         100000 * 1024},
        {"below it", 1000003, 99999, 0, 0, 0, CRITICAL_MEMORY_STATE, 100001 * 1024},
        {"the allocator's spare bytes count as free", 1000003, 190000, 0, 10000 * 1024, 0,
         NORMAL_MEMORY_STATE, 0},
        {"above the cap, with memory free", 1000003, 900000, 300 * kMiB, 300 * kMiB, 100,
         LOW_MEMORY_STATE, 200 * kMiB},
        {"no cap set: the whole RAM", 1000003, 900000, 1000004 * 1024, 1000004 * 1024, 0,
         LOW_MEMORY_STATE, 1024},
        {"a negative cap is none", 1000003, 900000, 1000004 * 1024, 1000004 * 1024, -5,
         LOW_MEMORY_STATE, 1024},
        {"unknown RAM and no cap: nothing to free", 0, 0, 300 * kMiB, 300 * kMiB, 0,
         NORMAL_MEMORY_STATE, 0},
        {"unknown RAM under a cap", 0, 0, 300 * kMiB, 300 * kMiB, 100, LOW_MEMORY_STATE,
         200 * kMiB},
        // 20 % of it overflows an int product
        {"more than 102 GiB of RAM", 128 * 1024 * 1024, 20 * 1024 * 1024, 0, 0, 0, LOW_MEMORY_STATE,
         qint64(128 * 1024 * 1024 / 5 - 20 * 1024 * 1024) * 1024},
    };
    // The last share takes the remainder, so integer division loses nothing: 199999 splits into
    // 99999, 49999 and 50001.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // the kernel's free memory spread over its three lines
        mMeminfo.write(meminfoText(c.kernelFreeKB / 2, c.kernelFreeKB / 4,
                                   c.kernelFreeKB - c.kernelFreeKB / 2 - c.kernelFreeKB / 4));
        mHeap.allocated = longB(c.allocated);
        mHeap.held = longB(c.held);
        kSettings::sInstance->ramMBCap = c.capMB;
        MemoryChecker checker{intKB(c.totalKB)};
        const Verdict verdict = check(checker);
        EXPECT_EQ(verdict.checks, 1);
        EXPECT_EQ(verdict.state, c.state);
        EXPECT_EQ(verdict.bytesToFree, c.bytesToFree);
        EXPECT_EQ(verdict.freeKB, c.kernelFreeKB + int((c.held - c.allocated) / 1024));
        EXPECT_EQ(verdict.totalKB, c.totalKB);
    }
}

TEST_F(MemoryCheckerTest, ReleasesHalfAGibibyteOnlyAboveThatMuchSpare)
{
    mMeminfo.write(meminfoText(900000, 0, 0));
    MemoryChecker checker{intKB(1000000)};
    // Exactly the threshold must release nothing; one byte more must release the threshold amount,
    // not the whole spare.
    mHeap.held = longB(MemoryChecker::sReleaseBytes);
    check(checker);
    EXPECT_TRUE(mHeap.released.isEmpty());
    mHeap.held = longB(MemoryChecker::sReleaseBytes + 1);
    const Verdict verdict = check(checker);
    EXPECT_EQ(mHeap.released, QList<qint64>{MemoryChecker::sReleaseBytes});
    // measured before the release
    EXPECT_EQ(verdict.freeKB, 900000 + int((MemoryChecker::sReleaseBytes + 1) / 1024));
}

TEST_F(MemoryCheckerTest, AFailedMeasurementSkipsThePeriodAndIsReportedOncePerText)
{
    // Three failures with one text make one report, the missing file adds a second for its two
    // checks, and the file without a Buffers line a third.
    MemoryChecker checker{intKB(1000000)};
    int reports = 0;
    std::string lastReport;
    QObject::connect(&checker, &MemoryChecker::measurementFailed,
                     [&](const std::exception_ptr& failure) {
                         reports++;
                         // An exception_ptr can be read only by rethrowing it. The text is copied
                         // because what() is valid only as long as the exception.
                         try {
                             std::rethrow_exception(failure);
                         } catch (const std::exception& e) {
                             lastReport = e.what();
                         }
                     });
    mMeminfo.write(meminfoText(900000, 0, 0));
    mHeap.failuresLeft = 3;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(check(checker).checks, 0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(lastReport, "the heap cannot be asked");
    EXPECT_EQ(check(checker).checks, 1);

    // the file: missing, then short of a line
    mMeminfo.remove();
    EXPECT_EQ(check(checker).checks, 0);
    EXPECT_EQ(check(checker).checks, 0);
    mMeminfo.write("MemFree: 5 kB\nCached: 5 kB\nSwapCached: 5 kB\n");
    EXPECT_EQ(check(checker).checks, 0);
    EXPECT_EQ(reports, 3);
    EXPECT_NE(lastReport.find("Entries missing from /proc/meminfo"), std::string::npos);
}
