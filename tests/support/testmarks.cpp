#include "support/testmarks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// As the runner knows them: the variable it sets and the mark its lines start with.
const char* const sMarksVariable = "KELO_TEST_MARKS";
const char* const sMark = "@@@kelo-mark ";

class TestMarks : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& test) override { mark("start", test); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const ::testing::TestResult& result = *test.result();
        mark(result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed", test);
    }

    static void mark(const char* event, const ::testing::TestInfo& test)
    {
        // what the test printed goes before its end
        std::fflush(stdout);
        const std::string line =
            std::string(sMark) + event + ' ' + test.test_suite_name() + '.' + test.name() + '\n';
        // a pipe takes a write this short whole, never mixed with another
        for (size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }
};

} // namespace

void kelotest::markTestsForRunner()
{
    if (!std::getenv(sMarksVariable))
        return;
    // the program's children are not the runner's to hear
    unsetenv(sMarksVariable);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // GoogleTest tells the end of a test to its listeners in reverse order: ahead of the
    // printer, the marks come after its verdict line, which stays in the test's output
    ::testing::TestEventListener* const printer =
        listeners.Release(listeners.default_result_printer());
    listeners.Append(new TestMarks);
    if (printer)
        listeners.Append(printer);
}
