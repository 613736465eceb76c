#ifndef HARDWAREINFO_H
#define HARDWAREINFO_H

#include "Private/ksettings.h"

#include <QString>

// What the driver says of itself; the GPU's maker is read from these.
struct GpuStrings
{
    QString vendor;
    QString renderer;
    QString version;
};

// The machine as start-up found it: processor threads, total RAM and the GPU's maker.
// Written on the GUI thread before the worker threads start; read from any thread after.
class HardwareInfo
{
public:
    // Probes threads, RAM and GPU in this order and stores each result as it comes. An
    // error of the RAM probe comes out before the GPU is probed; one of the GPU probe
    // after the other two were stored.
    static void sUpdateInfo();

    // -1 before the probe
    static int sCpuThreads();
    // 0 before the probe and after a failed one
    static intKB sRamKB();
    // unrecognized before the probe and after a failed one
    static GpuVendor sGpuVendor();

    // The label start-up prints for a vendor.
    static QString sVendorName(GpuVendor vendor);
};

// The "MemTotal" figure of the meminfo file in kB, as the file states it; throws.
int getTotalRamBytes();
// The driver's strings, read on a temporary offscreen OpenGL 3.3 core context; throws.
GpuStrings getGpuStrings();
// The first match wins: "nvidia" or "nouveau", then "intel", then "amd", "ati" or
// "advanced micro devices", in any of the three strings, ignoring case. "ati" inside
// another word counts too.
GpuVendor gpuVendorOf(const GpuStrings& strings);
GpuVendor getGpuVendor();

#endif // HARDWAREINFO_H
