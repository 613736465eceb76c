/*
 * Finds out the processor threads, the RAM and the GPU's maker, and keeps them in three
 * process-wide atomics that the getters read back. sUpdateInfo fills them in turn: RAM comes from
 * scanning meminfo, the maker from strings read on a short-lived OpenGL context and matched by
 * gpuVendorOf.
 */
#include "hardwareinfo.h"

#include "Private/allowedcpus.h"
#include "exceptions.h"
#include "meminfo.h"
#include "offscreenqgl33c.h"

#include <QScopeGuard>

#include <atomic>
#include <cstdio>

namespace {

// Atomic: the memory thread reads the total while tests probe again.
std::atomic<int> gCpuThreads{-1};
std::atomic<int> gRamKB{0};
std::atomic<GpuVendor> gGpuVendor{GpuVendor::unrecognized};

// A context for the length of one probe; the base schedules it for deletion.
class ProbeContext : public OffscreenQGL33c
{
public:
    GpuStrings read()
    {
        // Set up before the context exists, so that it is released on a throw as well.
        const auto release = qScopeGuard([this] { doneContextCurrent(); });
        createContext();
        makeContextCurrent();
        return {text(GL_VENDOR), text(GL_RENDERER), text(GL_VERSION)};
    }

private:
    QString text(const GLenum name)
    {
        return QString::fromLatin1(reinterpret_cast<const char*>(glGetString(name)));
    }
};

} // namespace

void HardwareInfo::sUpdateInfo()
{
    gCpuThreads = AllowedCpus::sCount();
    // Both are cleared before either probe, so a repeated run that throws leaves no figures from
    // the run before.
    gRamKB = 0;
    gGpuVendor = GpuVendor::unrecognized;
    gRamKB = getTotalRamBytes();
    gGpuVendor = getGpuVendor();
}

int HardwareInfo::sCpuThreads()
{
    return gCpuThreads;
}

intKB HardwareInfo::sRamKB()
{
    return intKB(gRamKB);
}

GpuVendor HardwareInfo::sGpuVendor()
{
    return gGpuVendor;
}

QString HardwareInfo::sVendorName(const GpuVendor vendor)
{
    switch (vendor) {
    case GpuVendor::intel:
        return "Intel";
    case GpuVendor::amd:
        return "AMD";
    case GpuVendor::nvidia:
        return "Nvidia";
    case GpuVendor::unrecognized:
        break;
    }
    return "Unrecognized";
}

int getTotalRamBytes()
{
    int total = 0;
    bool found = false;
    const bool opened = Meminfo::readLines([&](const char* line) {
        int value = 0;
        // "MemTotal:  16384 kB" yields 16384; other lines convert nothing. Returning false stops
        // the reading at the match.
        found = std::sscanf(line, "MemTotal: %d kB", &value) == 1;
        if (found)
            total = value;
        return !found;
    });
    if (!opened)
        RuntimeThrow("Failed to open /proc/meminfo");
    if (!found)
        RuntimeThrow("'MemTotal' missing from /proc/meminfo");
    return total;
}

GpuStrings getGpuStrings()
{
    return ProbeContext().read();
}

GpuVendor gpuVendorOf(const GpuStrings& strings)
{
    const QString all = strings.vendor + "\n" + strings.renderer + "\n" + strings.version;
    const auto found = [&all](const char* word) {
        return all.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    // The order matters: "NVIDIA Corporation" and "Intel Corporation" both contain "ati", so the
    // AMD test must come last.
    if (found("nvidia") || found("nouveau"))
        return GpuVendor::nvidia;
    if (found("intel"))
        return GpuVendor::intel;
    if (found("amd") || found("ati") || found("advanced micro devices"))
        return GpuVendor::amd;
    return GpuVendor::unrecognized;
}

GpuVendor getGpuVendor()
{
    return gpuVendorOf(getGpuStrings());
}
