#ifndef KPREFETCH_H
#define KPREFETCH_H

#include <cstddef>

// Asks for the memory of an object ahead of its use. A walk over objects that lie
// apart on the heap (properties, keys) otherwise waits for each one in turn; asked
// for a few at once, their loads overlap. Only a hint: nothing is read and any
// address, null included, is harmless.
inline void kPrefetch(const void* const object, const std::size_t bytes = 1)
{
    constexpr std::size_t cacheLine = 64;
    const char* const start = static_cast<const char*>(object);
    for (std::size_t at = 0; at < bytes; at += cacheLine)
        __builtin_prefetch(start + at);
}

#endif // KPREFETCH_H
