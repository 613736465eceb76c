#ifndef HARDWARESUPPORT_H
#define HARDWARESUPPORT_H

#include <QtGlobal>

// Where a task runs now.
enum class Hardware : int
{
    cpu = 0,
    gpu = 1,
    hdd = 2
};

// Where a task may run.
enum class HardwareSupport : qint16
{
    cpuOnly = 0,
    cpuPreffered = 1,
    gpuPreffered = 2,
    gpuOnly = 3
};

#endif // HARDWARESUPPORT_H
