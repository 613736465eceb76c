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
        // Anything outside what an id can be counts as never assigned.
        const bool valid = id >= 0 && id < count && pos >= 0;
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
    mNext = pos.fId + 1;
}
