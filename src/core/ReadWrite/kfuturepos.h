#ifndef KFUTUREPOS_H
#define KFUTUREPOS_H

#include <QtGlobal>

// The device position right after a record, recorded by the writer so that a
// reader can skip the record when it fails to read it.
struct kFuturePos
{
    qint64 fPos = -1;
    int fId = -1;

    // A planned position that the writer never assigned.
    bool isAssigned() const { return fId >= 0 && fPos >= 0; }
};

#endif // KFUTUREPOS_H
