#include "hddcachablerangecont.h"

#include "hddcachablecachehandler.h"

void HddCachableRangeCont::noDataLeft_k()
{
    if (!mHandler)
        return;
    // Only our own entry goes: a container the handler refused (its range
    // overlapped another entry) must not remove that other one.
    const auto keepAlive = mHandler->takeContainer(this);
}
