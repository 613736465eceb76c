#ifndef HEAPFIXTURE_H
#define HEAPFIXTURE_H

#include "heapallocator.h"

#include <QList>

#include <atomic>

// An allocator whose figures the test sets, recording what it is asked to release; it is
// installed for the fixture's lifetime. failuresLeft makes the next measurements throw.
class HeapFixture
{
public:
    HeapFixture()
    {
        HeapAllocator fake;
        fake.figures = [this] {
            if (failuresLeft > 0) {
                failuresLeft--;
                throw std::runtime_error(failureText);
            }
            return HeapAllocator::Figures{allocated, held};
        };
        fake.release = [this](const longB bytes) { released << bytes.value; };
        mPrevious = gSetHeapAllocator(fake);
    }
    ~HeapFixture() { gSetHeapAllocator(mPrevious); }
    HeapFixture(const HeapFixture&) = delete;
    HeapFixture& operator=(const HeapFixture&) = delete;

    longB allocated;
    longB held;
    QList<qint64> released;
    std::atomic<int> failuresLeft{0};
    std::string failureText = "the heap cannot be asked";

private:
    HeapAllocator mPrevious;
};

#endif // HEAPFIXTURE_H
