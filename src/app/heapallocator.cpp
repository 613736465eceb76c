#include "heapallocator.h"

#include <QtGlobal>

#include <malloc.h>

namespace {
HeapAllocator gAllocator = gGlibcHeapAllocator();
} // namespace

const HeapAllocator& gHeapAllocator()
{
    return gAllocator;
}

HeapAllocator gSetHeapAllocator(const HeapAllocator& allocator)
{
    HeapAllocator previous = gAllocator;
    gAllocator = allocator;
    return previous;
}

HeapAllocator gGlibcHeapAllocator()
{
    HeapAllocator glibc;
    glibc.figures = [] {
        const struct mallinfo2 info = mallinfo2();
        // Blocks mapped on their own (hblkhd) are allocated and held alike.
        return HeapAllocator::Figures{longB(qint64(info.uordblks + info.hblkhd)),
                                      longB(qint64(info.arena + info.hblkhd))};
    };
    // glibc cannot give back a given amount: it trims what it can.
    glibc.release = [](longB) { malloc_trim(0); };
    return glibc;
}
