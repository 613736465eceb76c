#ifndef KELOTEST_SMALLMACHINE_H
#define KELOTEST_SMALLMACHINE_H

#include <QString>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Runs of a test program's own child entries as on a small machine: each in a fresh copy of
// the program, pinned to a few cores, some with busy loops on the same cores.
namespace kelotest {

struct SmallMachine
{
    const char* name;
    int cores;
    int busyLoops;
    int runs;
};

// Spins on the calling thread's CPUs until it goes.
class BusyLoops
{
public:
    explicit BusyLoops(int count);
    ~BusyLoops();
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// What a child said, and whether it ended well.
struct ChildRun
{
    std::string output;
    bool passed;
};

// Runs the child entries of the filter the machine's runs times, the variable set in each.
// Bounded: a child has its own watchdog, and is killed if it still does not end after
// timeoutMs.
std::vector<ChildRun> childRuns(const SmallMachine& machine, const char* variable,
                                const QString& filter, int timeoutMs = 70000);

inline bool says(const ChildRun& run, const std::string& line)
{
    return run.output.find(line) != std::string::npos;
}

} // namespace kelotest

#endif // KELOTEST_SMALLMACHINE_H
