/*
 * Checks how the thread count, the RAM and the GPU vendor are found, and which of them are still
 * stored when a probe fails. Meminfo texts written by the tests and a forced OpenGL failure
 * provoke the errors. The tests of sUpdateInfo expect it to store threads, then RAM, then the GPU,
 * and to throw at the first failure while keeping what came before. The last test runs the real
 * probes and needs a machine that renders with llvmpipe.
 */
#include "hardwareinfo.h"

#include "Private/allowedcpus.h"
#include "meminfofixture.h"
#include "offscreenqgl33c.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

// Makes the GPU probe fail as a driver without OpenGL 3.3 core would.
struct ForcedGlFailure
{
    // sForceFailure returns the step it replaces, which the destructor puts back.
    explicit ForcedGlFailure(OffscreenQGL33c::GlStep step)
        : mPrevious(OffscreenQGL33c::sForceFailure(step))
    {
    }
    ~ForcedGlFailure() { OffscreenQGL33c::sForceFailure(mPrevious); }
    const OffscreenQGL33c::GlStep mPrevious;
};

} // namespace

TEST(HardwareInfo, ReadsMemTotalFromAnyLineOrSaysWhatIsMissing)
{
    const struct
    {
        const char* text;
        int total;
        const char* failure;
    } cases[] = {
        {"MemTotal:       16384256 kB\nMemFree: 5 kB\n", 16384256, ""},
        {"MemFree:         812 kB\nMemAvailable: 9 kB\nMemTotal: 2048 kB\n", 2048, ""},
        {"MemFree: 812 kB\nSwapTotal: 4096 kB\n", 0, "'MemTotal' missing from /proc/meminfo"},
        // the name must open the line
        {"XMemTotal: 4096 kB\n", 0, "'MemTotal' missing from /proc/meminfo"},
        {"", 0, "'MemTotal' missing from /proc/meminfo"},
    };
    MeminfoFixture meminfo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        meminfo.write(c.text);
        int total = 0;
        // Despite its name the function gives the kB figure as written: "MemTotal: 2048 kB" yields
        // 2048. When it throws, the assignment is skipped and total stays 0.
        const std::string failure = kelotest::failureOf([&] { total = getTotalRamBytes(); });
        EXPECT_EQ(total, c.total);
        // An empty c.failure is found in any string, so this check says nothing about the good
        // cases; the next one makes sure that they did not fail.
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        EXPECT_EQ(failure.empty(), *c.failure == 0) << failure;
    }
    meminfo.remove();
    EXPECT_NE(kelotest::failureOf([] { getTotalRamBytes(); }).find("Failed to open /proc/meminfo"),
              std::string::npos);
}

TEST(HardwareInfo, AFailedRamProbeStillStoresTheThreadsAndSkipsTheGpu)
{
    MeminfoFixture meminfo;
    meminfo.write("MemFree: 812 kB\n");
    const std::string failure = kelotest::failureOf(&HardwareInfo::sUpdateInfo);
    EXPECT_NE(failure.find("'MemTotal' missing"), std::string::npos) << failure;
    EXPECT_EQ(HardwareInfo::sCpuThreads(), AllowedCpus::sCount());
    EXPECT_EQ(HardwareInfo::sRamKB().value, 0);
    EXPECT_EQ(HardwareInfo::sGpuVendor(), GpuVendor::unrecognized);
}

TEST(HardwareInfo, WithoutOpenGlTheThreadsAndRamAreStillStored)
{
    MeminfoFixture meminfo;
    meminfo.write("MemTotal: 4096 kB\n");
    ForcedGlFailure noGl(OffscreenQGL33c::GlStep::createContext);
    const std::string failure = kelotest::failureOf(&HardwareInfo::sUpdateInfo);
    EXPECT_EQ(
        failure,
        "Creating OpenGL context failed.\n Make sure your GPU drivers support OpenGL 3.3 core.");
    EXPECT_EQ(HardwareInfo::sCpuThreads(), AllowedCpus::sCount());
    EXPECT_EQ(HardwareInfo::sRamKB().value, 4096);
    EXPECT_EQ(HardwareInfo::sGpuVendor(), GpuVendor::unrecognized);
}

// The words are looked for anywhere in the strings, so their order decides. "NVIDIA Corporation"
// holds "ati" too and must still be nvidia. "X.Org" names no vendor, so there the renderer string
// has to settle it.
TEST(HardwareInfo, NamesTheVendorFromTheFirstWordFound)
{
    const struct
    {
        GpuStrings strings;
        GpuVendor vendor;
    } cases[] = {
        {{"NVIDIA Corporation", "NVIDIA GeForce GTX 1080/PCIe/SSE2", "4.6.0 NVIDIA 470.1"},
         GpuVendor::nvidia},
        {{"nouveau", "NV117", "4.3 (Core Profile) Mesa 22.3.6"}, GpuVendor::nvidia},
        // "Intel" wins over the "ati" that "Corporation" holds
        {{"Intel Corporation", "Mesa Intel(R) UHD Graphics 620", "4.6 Mesa"}, GpuVendor::intel},
        {{"Advanced Micro Devices, Inc.", "Radeon", "4.6"}, GpuVendor::amd},
        {{"X.Org", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", "4.6 Mesa"}, GpuVendor::amd},
        // no other word found: "Corporation" counts as ATI
        {{"Imagination Corporation", "PowerVR", "3.3"}, GpuVendor::amd},
        {{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6"},
         GpuVendor::unrecognized},
        {{"", "", ""}, GpuVendor::unrecognized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strings.vendor.toStdString() + " / " + c.strings.renderer.toStdString());
        EXPECT_EQ(gpuVendorOf(c.strings), c.vendor);
    }
    EXPECT_EQ(HardwareInfo::sVendorName(GpuVendor::amd), "AMD");
    EXPECT_EQ(HardwareInfo::sVendorName(GpuVendor::unrecognized), "Unrecognized");
}

TEST(HardwareInfo, TheRealProbeReadsTheSoftwareRenderersStrings)
{
    const GpuStrings strings = getGpuStrings();
    EXPECT_TRUE(strings.renderer.contains("llvmpipe")) << strings.renderer.toStdString();
    EXPECT_TRUE(strings.version.startsWith("4.") || strings.version.startsWith("3.3"))
        << strings.version.toStdString();
    HardwareInfo::sUpdateInfo();
    EXPECT_GT(HardwareInfo::sRamKB().value, 0);
    // Here the probe succeeded, but llvmpipe belongs to none of the known vendors, so the result
    // equals that of a failed probe.
    EXPECT_EQ(HardwareInfo::sGpuVendor(), GpuVendor::unrecognized);
}
