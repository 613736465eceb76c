#ifndef SCRIPTWATCHDOG_H
#define SCRIPTWATCHDOG_H

#include <memory>

class QJSEngine;

// Interrupts a script that runs longer than the time limit, so that a script from a
// project file cannot hang the program. One watcher thread serves every engine; it
// sleeps while no script runs.
class ScriptWatchdog
{
public:
    // Guards one call into the engine; the engine takes calls again after it ends.
    class Guard
    {
    public:
        explicit Guard(QJSEngine* engine);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // whether the call was interrupted for running too long
        bool timedOut() const;

        struct Entry;

    private:
        const std::unique_ptr<Entry> mEntry;
    };

    // milliseconds a single call may run; 1000 unless changed
    static void sSetTimeLimit(int ms);
    static int sTimeLimit();
};

#endif // SCRIPTWATCHDOG_H
