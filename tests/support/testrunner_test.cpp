#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

struct Outcome
{
    int status;
    QString output;
};

// An empty environment means the child inherits this process's own. One that is given replaces it
// whole, so callers start from the system environment and add to it.
Outcome runner(const QStringList& args, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(KELO_TEST_RUNNER, args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

struct Verdict
{
    const char* test;
    int status;
    const char* text; // in the check's output
};

class TestRunner : public ::testing::Test
{
protected:
    // Runs the stand-in's suite, stopping a test after a second; its results file.
    QString runSuite(const QString& suite, const QProcessEnvironment& environment = {})
    {
        const QString results = mDir.filePath(suite + ".txt");
        const Outcome run = runner(
            {"run", results, "1", mDir.filePath("cache"), KELO_RUNNER_STANDIN, suite}, environment);
        // This holds for suites whose tests fail, crash or hang too: run mode exits 0 once it
        // could write the results, and the verdicts come from check mode.
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        return results;
    }
    static void expectVerdicts(const QString& results, const std::vector<Verdict>& verdicts)
    {
        for (const Verdict& verdict : verdicts) {
            SCOPED_TRACE(verdict.test);
            const Outcome check = runner({"check", results, verdict.test});
            EXPECT_EQ(check.status, verdict.status) << check.output.toStdString();
            EXPECT_TRUE(check.output.contains(verdict.text)) << check.output.toStdString();
        }
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's results files.
    QTemporaryDir mDir;
};

TEST_F(TestRunner, EachTestGetsItsOwnVerdictAndOutput)
{
    const QString results = runSuite("Mixed");
    // The crash ends the first process; the runner records it and starts another whose filter
    // leaves out the tests already done. A name without a record, as the last one here, gets
    // status 1.
    expectVerdicts(results, {
                                {"Mixed.Passes", 0, "output of the passing test"},
                                {"Mixed.Fails", 1, "the failure's message"},
                                {"Mixed.Skips", 0, "[  SKIPPED ] Mixed.Skips"},
                                {"Mixed.EndsWithoutNewline", 0, "no newline"},
                                {"Mixed.Crashes", 1,
                                 "Mixed.Crashes did not finish: its process ended by signal 6"},
                                {"Mixed.RunsAfterTheCrash", 0, "after the crash"},
                                {"Mixed.PrintsAVerdictLineOfItsOwn", 0,
                                 "[       OK ] Mixed.PrintsAVerdictLineOfItsOwn"},
                                {"Mixed.NotThere", 1, "Mixed.NotThere has no result"},
                            });
    // a test's output is its own
    EXPECT_FALSE(runner({"check", results, "Mixed.Passes"}).output.contains("crash"));
}

// Another thread's output between any two writes of the program, GoogleTest's verdict lines
// split by it: each test keeps its own verdict.
TEST_F(TestRunner, AnotherThreadsOutputCannotTakeAVerdict)
{
    expectVerdicts(runSuite("Interleaved"),
                   {
                       {"Interleaved.Passes", 0, "output of the passing test"},
                       {"Interleaved.Fails", 1, "the failure's message"},
                       {"Interleaved.Skips", 0, "SKIPPED"},
                   });
}

TEST_F(TestRunner, AHangingTestIsStoppedAndTheSuiteGoesOn)
{
    // The limit is 1 s and the runner wakes from its poll at least every 500 ms, so a silent test
    // is stopped after about 1 to 1.5 s.
    const QString results = runSuite("Hangs");
    const Outcome hung = runner({"check", results, "Hangs.Sleeps"});
    EXPECT_EQ(hung.status, 1);
    EXPECT_TRUE(hung.output.contains("ran past the limit of 1 s")) << hung.output.toStdString();
    EXPECT_EQ(runner({"check", results, "Hangs.RunsAfterTheStop"}).status, 0);
}

// The test passes first and is recorded so. When the process then dies outside any test, the
// runner adds a second record, "failed", and check mode takes the later one.
TEST_F(TestRunner, ACrashAfterTheTestsFailsThem)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELO_STANDIN_ABORT_AT_EXIT", "1");
    const Outcome check = runner({"check", runSuite("Quiet", environment), "Quiet.Passes"});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.output.contains("ended by signal 6")) << check.output.toStdString();
}

TEST_F(TestRunner, ASuiteThatDidNotRunFailsItsTests)
{
    const Outcome check = runner({"check", mDir.filePath("none.txt"), "Mixed.Passes"});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.output.contains("its suite did not run")) << check.output.toStdString();
}

} // namespace
