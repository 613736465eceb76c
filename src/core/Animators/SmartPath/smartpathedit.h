#ifndef SMARTPATHEDIT_H
#define SMARTPATHEDIT_H

#include "smartpathkey.h"

#include <functional>
#include <vector>

// Which values an edit of an animated path works on.
struct SmartPathEditScope
{
    // a recording path without a key on the current frame first gets one there
    bool createKey = true;
    bool includeBase = true;
};

// Copies of the values that one edit of an animated path changes: every key's
// value in key order, then the base value. The edit works on the copies; they are
// written back only when it has succeeded.
class SmartPathEdit
{
public:
    struct Entry
    {
        SmartPath* target; // null for the key still to be added
        SmartPathKey* key; // null for the base value
        bool current;
        bool base;
        SmartPath work;
    };

    std::vector<Entry>& entries() { return mEntries; }
    SmartPath& current();
    SmartPath& base();
    bool hasBase() const;
    // change runs on every value, keys first
    void forEach(const std::function<void(SmartPath&, bool current)>& change);
    // whether values other than the current one get their record
    bool recordAll() const { return mRecordAll; }
    void setRecordAll(bool all) { mRecordAll = all; }

private:
    std::vector<Entry> mEntries;
    bool mRecordAll = true;
};

#endif // SMARTPATHEDIT_H
