#ifndef FRESHRUN_H
#define FRESHRUN_H

#include <QString>

#include <functional>
#include <map>
#include <string>

// Runs one benchmark case in a fresh kelo-bench, for the figures of a first pass (fresh
// memory, lazy set-up, first use of a library) that a case repeated in one process hides.
namespace benchutil {

struct FreshRun
{
    double realTimeNs = 0;
    double cpuTimeNs = 0;
    std::map<std::string, double> counters;
    // empty when the child ran the case
    QString error;
};

// Runs the case whose full name is caseName (e.g. "BM_Icons/cold") for one iteration in a
// child process and returns its times and counters.
FreshRun runFresh(const QString& caseName);

// An input file or folder made once per run (by make, at the path given it) in a folder of
// its own; a fresh-process child finds the parent's through the environment variable, which
// it inherits, instead of making it again.
QString sharedInput(const char* variable, const QString& name,
                    const std::function<void(const QString& path)>& make);

} // namespace benchutil

#endif // FRESHRUN_H
