// A test program for the runner's own tests: one suite per way a test can end.

#include "support/testmarks.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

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
TEST(Mixed, PrintsAVerdictLineOfItsOwn)
{
    std::puts("[  FAILED  ] Mixed.PrintsAVerdictLineOfItsOwn");
}

// Stands between the program and its standard output: passes on each write as it was made,
// with another thread's line after it, as if that thread had written between any two writes.
class Interleaver
{
public:
    Interleaver()
    {
        // a packet socket keeps the writes apart
        socketpair(AF_UNIX, SOCK_SEQPACKET, 0, mFds);
        mOut = dup(STDOUT_FILENO);
        dup2(mFds[0], STDOUT_FILENO);
        mRelay = std::thread([this] {
            char buffer[65536];
            for (ssize_t n; (n = recv(mFds[1], buffer, sizeof(buffer), 0)) > 0;) {
                writeAll(buffer, size_t(n));
                writeAll("noise\n", 6);
            }
        });
    }
    ~Interleaver()
    {
        std::fflush(stdout);
        dup2(mOut, STDOUT_FILENO);
        close(mFds[0]);
        mRelay.join();
        close(mFds[1]);
        close(mOut);
    }

private:
    void writeAll(const char* data, size_t size)
    {
        for (ssize_t n; size > 0 && (n = ::write(mOut, data, size)) > 0; data += n, size -= n) {
        }
    }

    int mFds[2];
    int mOut;
    std::thread mRelay;
};

// Each test's lines, GoogleTest's verdict among them, go out in pieces with other output
// between them.
class Interleaved : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // every piece GoogleTest prints goes out in a write of its own
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        sInterleaver = new Interleaver;
    }
    static void TearDownTestSuite()
    {
        delete sInterleaver;
        sInterleaver = nullptr;
    }

private:
    static Interleaver* sInterleaver;
};
Interleaver* Interleaved::sInterleaver = nullptr;

TEST_F(Interleaved, Passes)
{
    std::puts("output of the passing test");
}
TEST_F(Interleaved, Fails)
{
    ADD_FAILURE() << "the failure's message";
}
TEST_F(Interleaved, Skips)
{
    GTEST_SKIP() << "nothing to do here";
}

TEST(Hangs, Sleeps)
{
    std::this_thread::sleep_for(std::chrono::seconds(30));
}
TEST(Hangs, RunsAfterTheStop) {}

TEST(Quiet, Passes) {}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelotest::markTestsForRunner();
    return RUN_ALL_TESTS();
}
