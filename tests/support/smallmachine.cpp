/*
 * Runs the test program again as child processes, on a few CPUs shared with spinning threads, and
 * collects each run's output and verdict.
 */
#include "support/smallmachine.h"

#include "support/narrowedaffinity.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

kelotest::BusyLoops::BusyLoops(const int count)
{
    for (int i = 0; i < count; i++)
        mThreads.emplace_back([this] {
            while (!mStop.load(std::memory_order_relaxed)) {
            }
        });
}

kelotest::BusyLoops::~BusyLoops()
{
    // Must come before the joins, which would otherwise wait forever on the loops.
    mStop = true;
    for (auto& thread : mThreads)
        thread.join();
}

std::vector<kelotest::ChildRun> kelotest::childRuns(const SmallMachine& machine,
                                                    const char* const variable,
                                                    const QString& filter, const int timeoutMs)
{
    // the children and the busy loops keep the narrowed set
    const NarrowedAffinity pinned(machine.cores);
    EXPECT_TRUE(pinned.narrowed());
    const BusyLoops busy(machine.busyLoops);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, "1");
    // The count really left, not the one asked for: with 4 cores wanted and 2 allowed, the child
    // is told 2.
    environment.insert("KELO_TEST_CPU_THREADS", QString::number(pinned.cpus()));
    std::vector<ChildRun> runs;
    for (int run = 0; run < machine.runs; run++) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
        EXPECT_TRUE(child.waitForStarted());
        const bool ended = child.waitForFinished(timeoutMs);
        if (!ended) {
            child.kill();
            // Waits for the killed child to end, so that the output read below holds what it had
            // written until then.
            child.waitForFinished();
        }
        const std::string output = child.readAll().toStdString();
        EXPECT_TRUE(ended) << "the child outlived its own watchdog\n" << output;
        // Exit code 0 is not enough, since a skipped test or a filter matching nothing also gives
        // it; the summary must count exactly one passed test.
        runs.push_back({output, ended && child.exitStatus() == QProcess::NormalExit &&
                                    child.exitCode() == 0 &&
                                    output.find("[  PASSED  ] 1 test") != std::string::npos});
    }
    return runs;
}
