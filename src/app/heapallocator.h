#ifndef HEAPALLOCATOR_H
#define HEAPALLOCATOR_H

#include "memorysizes.h"

#include <functional>

// What the memory checker asks of the heap allocator: what the application has allocated
// now, what the allocator holds from the system, and a way to give some of it back.
struct HeapAllocator
{
    struct Figures
    {
        longB allocated;
        longB held;
    };
    std::function<Figures()> figures;
    std::function<void(longB bytes)> release;
};

// glibc's allocator unless another was installed. kelo installs tcmalloc's before its
// memory thread starts; tests install fakes while no memory thread runs.
const HeapAllocator& gHeapAllocator();
// Returns the allocator installed before.
HeapAllocator gSetHeapAllocator(const HeapAllocator& allocator);
// glibc's figures (mallinfo2) and release (malloc_trim).
HeapAllocator gGlibcHeapAllocator();

#endif // HEAPALLOCATOR_H
