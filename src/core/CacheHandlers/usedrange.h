#ifndef USEDRANGE_H
#define USEDRANGE_H

#include "framerange.h"

class HddCachableCacheHandler;
class HddCachableRangeCont;

// A range of units whose containers must stay in memory: every container of
// the handler overlapping the range holds exactly one in-use count from it.
// Containers added to the handler later are counted with addIfInRange.
class UsedRange
{
public:
    explicit UsedRange(HddCachableCacheHandler* const handler) : mHandler(handler) {}
    UsedRange(const UsedRange&) = delete;
    UsedRange& operator=(const UsedRange&) = delete;

    void addIfInRange(HddCachableRangeCont* const cont);
    void removeIfInRange(HddCachableRangeCont* const cont);

    void replaceRange(const iValueRange& range);
    void incRangeMax(const int inc);
    void setRangeMax(const int max);
    void incRangeMin(const int inc);
    void setRangeMin(const int min);
    void clearRange() { replaceRange(iValueRange::INVALID); }

    const iValueRange& range() const { return mRange; }

private:
    enum class Count
    {
        inc,
        dec
    };
    // Counts the containers overlapping piece that do not overlap skip.
    void countPiece(const iValueRange& piece, const iValueRange& skip, const Count count);

    HddCachableCacheHandler* const mHandler;
    iValueRange mRange = iValueRange::INVALID;
};

#endif // USEDRANGE_H
