#include "kavxstate.h"

#include <cpuid.h>
#include <immintrin.h>

namespace {

struct Support
{
    bool avx = false;
    bool xgetbv1 = false;
};

Support detect()
{
    Support s;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return s;
    const bool osxsave = ecx & (1u << 27);
    const bool avx = ecx & (1u << 28);
    if (!osxsave || !avx)
        return s;
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // the system saves the SSE and AVX state
    s.avx = (lo & 6u) == 6u;
    if (s.avx && __get_cpuid_max(0, nullptr) >= 0xd) {
        __cpuid_count(0xd, 1, eax, ebx, ecx, edx);
        s.xgetbv1 = eax & (1u << 2);
    }
    return s;
}

const Support& support()
{
    static const Support s = detect();
    return s;
}

// Out of line and alone: no caller can hold a value in the halves it clears.
__attribute__((target("avx"), noinline)) void zeroUpper()
{
    _mm256_zeroupper();
}

} // namespace

void kAvxState::clearUpper()
{
    if (support().avx)
        zeroUpper();
}

bool kAvxState::canTell()
{
    return support().xgetbv1;
}

bool kAvxState::upperInUse()
{
    if (!canTell())
        return false;
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    // bit 2: the AVX state is not in its initial configuration
    return lo & (1u << 2);
}
