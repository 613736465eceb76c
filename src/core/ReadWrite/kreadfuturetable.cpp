#include "kreadfuturetable.h"

#include "kreadstream.h"

static constexpr qint64 sEntrySize = 16;

void kReadFutureTable::read(kReadStream& src)
{
    const qint64 countPos = src.pos();
    int count;
    src >> count;
    if (count < 0)
        RuntimeThrow("Damaged future table: negative entry count " + std::to_string(count));
    if (count > countPos / sEntrySize) {
        RuntimeThrow("Damaged future table: " + std::to_string(count) + " entries of " +
                     std::to_string(sEntrySize) + " bytes cannot lie in the " +
                     std::to_string(countPos) + " bytes before the count");
    }
    QList<kFuturePos> entries;
    entries.reserve(count);
    src.seek(countPos - sEntrySize * count);
    for (int i = 0; i < count; i++) {
        qint64 pos;
        qint64 id;
        src.read(&pos, sizeof(pos));
        src.read(&id, sizeof(id));
        // The writer numbers entries by their place; any other id counts as
        // never assigned, so no entry can send a reader to another's place.
        const bool valid = id == i && pos >= 0;
        entries.append(valid ? kFuturePos{pos, int(id)} : kFuturePos());
    }
    src.seek(countPos);
    mEntries = entries;
    mNext = 0;
}

kFuturePos kReadFutureTable::next()
{
    if (mNext >= mEntries.count()) {
        RuntimeThrow("No future position left: the table holds " +
                     std::to_string(mEntries.count()) + " entries");
    }
    return mEntries.at(mNext++);
}

void kReadFutureTable::skipTo(const kFuturePos& pos)
{
    // Entries planned inside the skipped record end within it: the next one to
    // hand out is the first after it that ends beyond. Never backwards, so a
    // reader that fails again and again still reaches the table's end.
    int next = qMax(mNext, pos.fId + 1);
    while (next < mEntries.count() && mEntries.at(next).isAssigned() &&
           mEntries.at(next).fPos <= pos.fPos)
        next++;
    mNext = next;
}
