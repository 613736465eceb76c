/*
 * Holds slots for stream positions not yet known when planned: the id is the list index through
 * which the position is filled in later.
 */
#include "kwritefuturetable.h"

#include "kwritestream.h"

int kWriteFutureTable::plan()
{
    mEntries.append(kFuturePos());
    return mEntries.count() - 1;
}

void kWriteFutureTable::assign(const int id, const qint64 pos)
{
    if (id < 0 || id >= mEntries.count())
        RuntimeThrow("No future position was planned under the id " + std::to_string(id));
    mEntries[id] = {pos, id};
}

void kWriteFutureTable::write(kWriteStream& dst) const
{
    for (const auto& entry : mEntries) {
        const qint64 pos = entry.fPos;
        const qint64 id = entry.fId;
        dst.write(&pos, sizeof(pos));
        dst.write(&id, sizeof(id));
    }
    // The count comes last: two entries make 2 * 16 + 4 = 36 bytes.
    dst << int(mEntries.count());
}
