#include "cpuvectorstate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

namespace {

unsigned long long xgetbv(const unsigned index)
{
    unsigned eax, edx;
    asm volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(index));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

// AVX used by the system as well: the processor has it and the kernel saves the
// registers' upper halves with each thread.
bool detectAvx()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool osxsave = ecx & bit_OSXSAVE;
    const bool avx = ecx & bit_AVX;
    return osxsave && avx && (xgetbv(0) & 0x6) == 0x6;
}

bool detectXgetbv1()
{
    unsigned eax, ebx, ecx, edx;
    if (!detectAvx() || !__get_cpuid_count(0xd, 1, &eax, &ebx, &ecx, &edx))
        return false;
    return eax & (1u << 2);
}

const bool sAvx = detectAvx();
const bool sXgetbv1 = detectXgetbv1();

} // namespace

void gClearUpperVectorState()
{
    if (sAvx)
        asm volatile("vzeroupper" ::: "memory");
}

int gUpperVectorStateInUse()
{
    if (!sXgetbv1)
        return -1;
    return (xgetbv(1) & 0x4) ? 1 : 0;
}

#else

void gClearUpperVectorState() {}

int gUpperVectorStateInUse()
{
    return -1;
}

#endif
