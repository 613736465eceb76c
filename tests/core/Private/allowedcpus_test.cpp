/*
 * Checks that the CPU count follows the thread's affinity as it is narrowed and restored.
 */
#include "Private/allowedcpus.h"
#include "support/narrowedaffinity.h"

#include <gtest/gtest.h>

TEST(AllowedCpus, CountsTheCpusTheThreadMayRunOnNotTheMachines)
{
    const int all = AllowedCpus::sCountNow();
    ASSERT_GE(all, 1);
    for (const int cpus : {1, 2}) {
        SCOPED_TRACE(cpus);
        const kelotest::NarrowedAffinity narrowed(cpus);
        ASSERT_TRUE(narrowed.narrowed());
        EXPECT_EQ(AllowedCpus::sCountNow(), narrowed.cpus());
    }
    // narrowed is destroyed on each turn, so the full count returns.
    EXPECT_EQ(AllowedCpus::sCountNow(), all);
}
