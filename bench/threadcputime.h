#ifndef THREADCPUTIME_H
#define THREADCPUTIME_H

#include <ctime>

// CPU time of the calling thread, in microseconds: what a benchmark costs the GUI
// thread, which must stay free for drawing and input.
inline double threadCpuMicroseconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// CPU time of the whole process, every thread together, in microseconds.
inline double processCpuMicroseconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

#endif // THREADCPUTIME_H
