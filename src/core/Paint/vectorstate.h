#ifndef VECTORSTATE_H
#define VECTORSTATE_H

// Qt's colour fills leave the upper halves of the AVX registers in use, and code
// built for plain SSE that runs after them on the same thread (the painting
// library's dabs, the onion tint) then pays for a state change on every vector
// instruction. Clearing them first costs one instruction.
inline void gClearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool sAvx = __builtin_cpu_supports("avx");
    if (sAvx)
        asm volatile("vzeroupper" ::: "memory");
#endif
}

#endif // VECTORSTATE_H
