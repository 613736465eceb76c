// A test program for the runner's own tests: one suite per way a test can end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// With KELO_STANDIN_ABORT_AT_EXIT set the program dies after its tests have passed.
struct AbortAtExit
{
    ~AbortAtExit()
    {
        if (std::getenv("KELO_STANDIN_ABORT_AT_EXIT"))
            std::abort();
    }
} gAbortAtExit;

} // namespace

TEST(Mixed, Passes)
{
    std::puts("output of the passing test");
}
TEST(Mixed, Fails)
{
    ADD_FAILURE() << "the failure's message";
}
TEST(Mixed, Skips)
{
    GTEST_SKIP() << "nothing to do here";
}
TEST(Mixed, EndsWithoutNewline)
{
    std::fputs("no newline", stdout);
    std::fflush(stdout);
}
TEST(Mixed, Crashes)
{
    std::puts("about to crash");
    std::fflush(stdout);
    std::abort();
}
TEST(Mixed, RunsAfterTheCrash)
{
    std::puts("after the crash");
}

TEST(Hangs, Sleeps)
{
    std::this_thread::sleep_for(std::chrono::seconds(30));
}
TEST(Hangs, RunsAfterTheStop) {}

TEST(Quiet, Passes) {}
