#ifndef KREADFUTURETABLE_H
#define KREADFUTURETABLE_H

#include "kfuturepos.h"

#include <QList>

class kReadStream;

// The future positions of a file, handed out in planning order.
class kReadFutureTable
{
public:
    // Reads the table whose entry count starts at the stream's position and
    // leaves the stream there.
    void read(kReadStream& src);

    // The next entry; fails when the table has none left.
    kFuturePos next();
    // Continues the table after the given entry and the entries of records
    // inside its record; never goes back to an entry already handed out.
    void skipTo(const kFuturePos& pos);

    int count() const { return mEntries.count(); }

private:
    QList<kFuturePos> mEntries;
    int mNext = 0;
};

#endif // KREADFUTURETABLE_H
