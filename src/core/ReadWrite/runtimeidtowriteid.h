#ifndef RUNTIMEIDTOWRITEID_H
#define RUNTIMEIDTOWRITEID_H

#include <QList>

// The tree-view widget ids registered while a project is written or read, in
// registration order. A widget's write id is the position of its id here, so
// saved row states return to the views that take the same places on reading.
class RuntimeIdToWriteId
{
public:
    // Appends a widget id; returns its write id.
    int assign(const int runtimeId);

    // The write id of a widget id, -1 when it was never registered.
    int runtimeIdToWriteId(const int runtimeId) const { return mIds.indexOf(runtimeId); }
    // The widget id registered under a write id, -1 when there is none.
    int writeIdToRuntimeId(const int writeId) const { return mIds.value(writeId, -1); }

    int count() const { return mIds.count(); }
    const QList<int>& ids() const { return mIds; }
    void clear() { mIds.clear(); }

private:
    QList<int> mIds;
};

#endif // RUNTIMEIDTOWRITEID_H
