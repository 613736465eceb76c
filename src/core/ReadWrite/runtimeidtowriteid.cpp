/*
 * Numbers widget ids from zero by appending them, duplicates included.
 */
#include "runtimeidtowriteid.h"

int RuntimeIdToWriteId::assign(const int runtimeId)
{
    mIds.append(runtimeId);
    return mIds.count() - 1;
}
