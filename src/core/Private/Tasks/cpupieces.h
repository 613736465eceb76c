#ifndef CPUPIECES_H
#define CPUPIECES_H

#include <functional>

// Runs the pieces 0 to count - 1 of one job on the calling thread and on up to
// `helpers` CPU workers at once, and returns when every piece is done. The caller
// takes pieces as well and waits only for pieces already started elsewhere, so the
// job ends even when no worker is free to help (one CPU thread, or the caller is
// the only worker). The first failure of a piece is rethrown once all are done.
class CpuPieces
{
public:
    static void sRun(int count, int helpers, const std::function<void(int)>& piece);
    // The scheduler's CPU threads a job may spread over, within the settings' cap; 0 without
    // a scheduler.
    static int sThreads();
};

#endif // CPUPIECES_H
