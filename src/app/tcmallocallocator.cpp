/*
 * Builds a HeapAllocator from two callbacks, one reading tcmalloc's byte counts and one giving
 * memory back to the system, and registers it with gSetHeapAllocator.
 */
#include "tcmallocallocator.h"

#include "heapallocator.h"

#include <QtGlobal>

#include <gperftools/malloc_extension.h>

namespace {

qint64 property(const char* name)
{
    // GetNumericProperty leaves the value untouched for a name it does not know, so such a
    // property reads as 0.
    size_t value = 0;
    MallocExtension::instance()->GetNumericProperty(name, &value);
    return qint64(value);
}

} // namespace

void gInstallTcmallocAllocator()
{
    HeapAllocator tcmalloc;
    tcmalloc.figures = [] {
        // Pages given back to the system are still counted in the heap size.
        const qint64 held =
            property("generic.heap_size") - property("tcmalloc.pageheap_unmapped_bytes");
        return HeapAllocator::Figures{longB(property("generic.current_allocated_bytes")),
                                      longB(held)};
    };
    tcmalloc.release = [](const longB bytes) {
        MallocExtension::instance()->ReleaseToSystem(size_t(bytes.value));
    };
    gSetHeapAllocator(tcmalloc);
}
