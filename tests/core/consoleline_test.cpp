/*
 * Lets several threads say lines at once in a child process, then checks in the parent that each
 * line arrived whole. The parent names the child test to childRuns, reads the captured output and
 * ticks off each pair of thread and index. Both sides build the text with lineOf, so writer and
 * reader agree on it.
 */
#include "consoleline.h"

#include "support/smallmachine.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr char kSayingChild[] = "KELO_TEST_SAYING_CHILD";
constexpr int kThreads = 4;
constexpr int kLinesEach = 2000;

std::string lineOf(const int thread, const int i)
{
    return "said " + std::to_string(thread) + " " + std::to_string(i) + " of a thread";
}

} // namespace

// The child's side: threads saying lines at once, as start-up and the GPU thread do.
TEST(ConsoleLineChild, ThreadsSayLinesAtOnce)
{
    if (qEnvironmentVariableIsEmpty(kSayingChild))
        GTEST_SKIP() << "ConsoleLine runs it in a child of its own";
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t]() {
            for (int i = 0; i < kLinesEach; i++)
                gSayLine(lineOf(t, i));
        });
    }
    for (auto& thread : threads)
        thread.join();
}

// Each line said while other threads say theirs comes out whole, on a line of its own.
TEST(ConsoleLine, LinesSaidFromThreadsAtOnceComeOutWhole)
{
    const kelotest::SmallMachine machine{"2 cores with a busy loop", 2, 1, 1};
    const auto runs =
        kelotest::childRuns(machine, kSayingChild, "ConsoleLineChild.ThreadsSayLinesAtOnce");
    for (const auto& run : runs) {
        // The output is cut to 2000 characters because a full run says 4 * 2000 = 8000 lines.
        ASSERT_TRUE(run.passed) << run.output.substr(0, 2000);
        std::istringstream lines(run.output);
        std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLinesEach));
        std::string line;
        int broken = 0;
        while (std::getline(lines, line)) {
            int t = -1;
            int i = -1;
            if (line.rfind("said ", 0) != 0)
                continue;
            // sscanf ignores what follows the second number, so "said 1 5 of a said 2 7" still
            // parses as 1 and 5; the comparison with lineOf(1, 5) exposes it. The range checks
            // come first because t and i index seen.
            if (std::sscanf(line.c_str(), "said %d %d", &t, &i) == 2 && t >= 0 && t < kThreads &&
                i >= 0 && i < kLinesEach && line == lineOf(t, i))
                seen[t][i] = true;
            else
                broken++;
        }
        EXPECT_EQ(broken, 0);
        int missing = 0;
        for (const auto& thread : seen)
            missing += int(std::count(thread.begin(), thread.end(), false));
        EXPECT_EQ(missing, 0);
    }
}
