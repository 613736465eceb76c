#ifndef HDDCACHABLERANGECONT_H
#define HDDCACHABLERANGECONT_H

#include "framerange.h"
#include "hddcachablecont.h"

class HddCachableCacheHandler;

// A swappable container standing for a range of frames (or sound seconds),
// kept by a frame-range cache handler. Set the range before the container is
// added to its handler: the handler's map is not re-keyed.
class HddCachableRangeCont : public HddCachableCont
{
public:
    int getRangeMin() const { return mRange.min; }
    int getRangeMax() const { return mRange.max; }
    const iValueRange& getRange() const { return mRange; }
    bool inRange(const int value) const { return mRange.inRange(value); }

    void setUnaryRange(const int value) { mRange = {value, value}; }
    void setRangeMin(const int min) { mRange.min = min; }
    void setRangeMax(const int max) { mRange.max = max; }
    void setRange(const iValueRange& range) { mRange = range; }

    HddCachableCacheHandler* handler() const { return mHandler; }

    // Leaves the handler, which may end the container's life.
    void noDataLeft_k() override;

protected:
    HddCachableRangeCont(const iValueRange& range, HddCachableCacheHandler* const handler)
        : mRange(range), mHandler(handler)
    {
    }

private:
    iValueRange mRange;
    HddCachableCacheHandler* const mHandler;
};

#endif // HDDCACHABLERANGECONT_H
