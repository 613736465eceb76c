// Runs one test suite of a test program in as few processes as it can, and reports each of its
// tests to CTest by name.
//
//   kelo-test-runner run <results> <seconds> <cache dir> <program> <suite> [arguments...]
//     runs <program> --gtest_filter=<suite>.* and writes each test's verdict and output to
//     <results>. A test that crashes or runs past <seconds> is recorded as such, and the rest of
//     the suite goes on in a fresh process. Exits 0 whenever it could write the results: the
//     verdicts are the checks' to give, one CTest entry per test, so a failing test is named.
//   kelo-test-runner check <results> <test>
//     prints the test's output and exits with its verdict.
//
// The program marks where each test starts and ends (support/testmarks.h): GoogleTest's own
// lines go out in pieces that another thread's output can split.
//
// Starting a test program (its libraries, the windowing system, the GL driver) costs more than
// most tests, so a process per suite rather than per test.

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A result file holds records, each a header line, the test's output and an end line.
const std::string sRecord = "@@@kelo-test ";
const std::string sRecordEnd = "@@@kelo-end";
// Said for every test of the suite that has no record of its own.
const std::string sNote = "@@@kelo-note ";

// The test programs say where each test starts and ends (support/testmarks.h) when this
// variable is set: "<mark>start Suite.Name" and "<mark><verdict> Suite.Name", the verdict being
// the result file's word. Each such line is written whole, so nothing runs on into it; another
// thread's unfinished line may stand before it.
const char* const sMarksVariable = "KELO_TEST_MARKS";
const std::string sMark = "@@@kelo-mark ";
const char* const sStart = "start";
const char* const sVerdicts[] = {"passed", "failed", "skipped"};

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

class ResultFile
{
public:
    explicit ResultFile(const std::string& path) : mOut(path, std::ios::trunc) {}
    bool good() const { return bool(mOut); }
    void record(const std::string& verdict, const std::string& test, const std::string& output)
    {
        mOut << sRecord << verdict << ' ' << test << '\n' << output;
        if (!output.empty() && output.back() != '\n')
            mOut << '\n';
        mOut << sRecordEnd << '\n' << std::flush;
    }
    void note(const std::string& text)
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            mOut << sNote << line << '\n';
        mOut << std::flush;
    }

private:
    std::ofstream mOut;
};

// One process of the program over the tests of the suite not yet done.
class SuiteProcess
{
public:
    struct Outcome
    {
        int status = 0;
        int failures = 0;
        std::string unfinished; // the test running when the process ended or was stopped
        std::string unfinishedOutput;
        bool timedOut = false;
        std::string outside;    // output outside any test
        std::string notStarted; // why the process could not be started
        std::vector<std::string> finished;
    };

    SuiteProcess(ResultFile& results, int limitSeconds) : mResults(results), mLimit(limitSeconds) {}

    Outcome run(const std::vector<std::string>& argv)
    {
        Outcome outcome;
        mCurrent.clear();
        mOutput.clear();
        int fds[2];
        if (pipe(fds) != 0) {
            outcome.notStarted = std::string("pipe: ") + std::strerror(errno);
            return outcome;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            outcome.notStarted = std::string("fork: ") + std::strerror(errno);
            close(fds[0]);
            close(fds[1]);
            return outcome;
        }
        if (pid == 0)
            exec(argv, fds);
        close(fds[1]);
        read(fds[0], pid, outcome);
        close(fds[0]);
        waitpid(pid, &outcome.status, 0);
        if (!mCurrent.empty()) {
            outcome.unfinished = mCurrent;
            outcome.unfinishedOutput = mOutput;
        }
        return outcome;
    }

private:
    [[noreturn]] static void exec(const std::vector<std::string>& argv, const int fds[2])
    {
        // in a group of its own, so that a test that overran is stopped with its children;
        // and gone with the runner when CTest stops it
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }

    void read(int fd, pid_t pid, Outcome& outcome)
    {
        std::string pending;
        char buffer[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, 500);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0) {
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                pending.append(buffer, size_t(n));
                size_t start = 0;
                for (size_t end; (end = pending.find('\n', start)) != std::string::npos;
                     start = end + 1)
                    line(pending.substr(start, end - start + 1), outcome);
                pending.erase(0, start);
            }
            if (!mCurrent.empty() && Clock::now() - mStarted > std::chrono::seconds(mLimit)) {
                outcome.timedOut = true;
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                break;
            }
        }
        if (!pending.empty())
            line(pending, outcome);
    }

    void line(const std::string& text, Outcome& outcome)
    {
        const size_t at = text.find(sMark);
        const std::string output = text.substr(0, at);
        std::cout << output;
        (mCurrent.empty() ? outcome.outside : mOutput) += output;
        if (at == std::string::npos)
            return;
        std::string event = text.substr(at + sMark.size());
        if (!event.empty() && event.back() == '\n')
            event.pop_back();
        const size_t space = event.find(' ');
        const std::string word = event.substr(0, space);
        const std::string test = space == std::string::npos ? "" : event.substr(space + 1);
        if (word == sStart) {
            mCurrent = test;
            mStarted = Clock::now();
            mOutput.clear();
            return;
        }
        for (const char* const verdict : sVerdicts) {
            if (word == verdict && !mCurrent.empty() && test == mCurrent) {
                mResults.record(word, mCurrent, mOutput);
                outcome.finished.push_back(mCurrent);
                outcome.failures += word == "failed";
                mCurrent.clear();
                mOutput.clear();
                return;
            }
        }
    }

    ResultFile& mResults;
    const int mLimit;
    std::string mCurrent;
    Clock::time_point mStarted;
    std::string mOutput;
};

// Makes the folders above path, as `mkdir -p` would.
void makeParents(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
}

std::string filterOf(const std::string& suite, const std::vector<std::string>& done)
{
    std::string filter = "--gtest_filter=" + suite + ".*";
    for (size_t i = 0; i < done.size(); ++i)
        filter += (i == 0 ? "-" : ":") + done[i];
    return filter;
}

int run(int argc, char** argv)
{
    if (argc < 7) {
        std::cerr << "usage: kelo-test-runner run <results> <seconds> <cache dir> <program> "
                     "<suite> [arguments...]\n";
        return 2;
    }
    // the folders may be gone since the tests were listed
    makeParents(argv[2]);
    makeParents(std::string(argv[4]) + "/");
    ResultFile results(argv[2]);
    if (!results.good()) {
        std::cerr << "cannot write " << argv[2] << '\n';
        return 2;
    }
    const int limit = std::atoi(argv[3]);
    // The GL driver's shader cache lives as long as the build: every process of the program
    // finds the shaders an earlier one compiled. HOME stays each process's own.
    setenv("MESA_SHADER_CACHE_DIR", argv[4], 1);
    setenv(sMarksVariable, "1", 1);
    const std::string program = argv[5];
    const std::string suite = argv[6];
    const std::vector<std::string> extra(argv + 7, argv + argc);

    std::vector<std::string> done;
    SuiteProcess process(results, limit);
    for (;;) {
        std::vector<std::string> args{program, filterOf(suite, done)};
        args.insert(args.end(), extra.begin(), extra.end());
        const size_t doneBefore = done.size();
        const SuiteProcess::Outcome outcome = process.run(args);
        if (!outcome.notStarted.empty()) {
            results.note("cannot run " + program + ": " + outcome.notStarted);
            return 0;
        }
        done.insert(done.end(), outcome.finished.begin(), outcome.finished.end());
        // GoogleTest ends with 1 when a test failed; anything else went wrong outside the tests
        const bool ended = WIFEXITED(outcome.status) &&
                           (WEXITSTATUS(outcome.status) == 0 ||
                            (WEXITSTATUS(outcome.status) == 1 && outcome.failures > 0));
        if (!outcome.unfinished.empty()) {
            const std::string how =
                outcome.timedOut
                    ? "ran past the limit of " + std::to_string(limit) + " s and was stopped"
                    : "did not finish: its process " + describeStatus(outcome.status);
            results.record(outcome.timedOut ? "timeout" : "crashed", outcome.unfinished,
                           outcome.unfinishedOutput + "\n" + outcome.unfinished + " " + how + "\n");
            done.push_back(outcome.unfinished);
            continue; // the rest of the suite in a fresh process
        }
        if (ended) {
            if (done.empty())
                results.note(program +
                             " ran and marked no test: it must call "
                             "kelotest::markTestsForRunner; its output:\n" +
                             outcome.outside);
            return 0;
        }
        // ended outside any test: at start-up, in a global set-up or at exit
        results.note("the program " + describeStatus(outcome.status) +
                     " outside any test; its output:\n" + outcome.outside);
        if (done.size() == doneBefore)
            return 0;
        // the tests it ran are not to be trusted either
        for (size_t i = doneBefore; i < done.size(); ++i)
            results.record("failed", done[i],
                           "the program " + describeStatus(outcome.status) + " after this test\n");
        return 0;
    }
}

int check(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: kelo-test-runner check <results> <test>\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::cout << "no results in " << argv[2] << ": its suite did not run\n";
        return 1;
    }
    const std::string test = argv[3];
    std::string notes;
    std::string verdict;
    std::string output;
    bool inRecord = false;
    for (std::string line; std::getline(in, line);) {
        if (startsWith(line, sNote)) {
            notes += line.substr(sNote.size()) + '\n';
        } else if (startsWith(line, sRecord)) {
            const std::string rest = line.substr(sRecord.size());
            const size_t space = rest.find(' ');
            inRecord = rest.substr(space + 1) == test;
            if (inRecord) { // a later record of the same test wins
                verdict = rest.substr(0, space);
                output.clear();
            }
        } else if (line == sRecordEnd) {
            inRecord = false;
        } else if (inRecord) {
            output += line + '\n';
        }
    }
    std::cout << output << notes;
    if (verdict.empty()) {
        std::cout << test << " has no result: its suite's run did not reach it\n";
        return 1;
    }
    return verdict == "passed" || verdict == "skipped" ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run")
        return run(argc, argv);
    if (mode == "check")
        return check(argc, argv);
    std::cerr << "usage: kelo-test-runner run|check ...\n";
    return 2;
}
