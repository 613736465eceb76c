#ifndef KWRITEFUTURETABLE_H
#define KWRITEFUTURETABLE_H

#include "kfuturepos.h"

#include <QList>

class kWriteStream;

// The future positions planned during one write, in planning order.
class kWriteFutureTable
{
public:
    // Reserves the next entry, unassigned, and returns its id.
    int plan();
    void assign(const int id, const qint64 pos);
    // Writes every entry (position, then id, 8 bytes each) and the count.
    void write(kWriteStream& dst) const;

    int count() const { return mEntries.count(); }

private:
    QList<kFuturePos> mEntries;
};

#endif // KWRITEFUTURETABLE_H
