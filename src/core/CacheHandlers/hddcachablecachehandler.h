#ifndef HDDCACHABLECACHEHANDLER_H
#define HDDCACHABLECACHEHANDLER_H

#include "framerange.h"

#include <QtGlobal>

#include <map>
#include <memory>

class HddCachableRangeCont;
class QPainter;
class QRectF;

// Keeps the cache containers of one source, each under the range of units it
// stands for (frames, or seconds of sound); ranges in the map never overlap.
// GUI thread only.
class HddCachableCacheHandler
{
public:
    using Map = std::map<iValueRange, std::shared_ptr<HddCachableRangeCont>, iValueRangeLess>;

    HddCachableCacheHandler() = default;
    HddCachableCacheHandler(const HddCachableCacheHandler&) = delete;
    HddCachableCacheHandler& operator=(const HddCachableCacheHandler&) = delete;

    // Refused (returns false) when the range is empty or overlaps an entry.
    bool addContainer(const std::shared_ptr<HddCachableRangeCont>& container);
    // Removes the container's own entry and hands back the owning reference.
    std::shared_ptr<HddCachableRangeCont> takeContainer(HddCachableRangeCont* const container);

    HddCachableRangeCont* getContainerAtFrame(const int frame) const;
    HddCachableRangeCont* getContainerAtOrBeforeFrame(const int frame) const;
    void clearContainers() { mContainers.clear(); }

    int count() const { return static_cast<int>(mContainers.size()); }
    bool isEmpty() const { return mContainers.empty(); }
    const Map& containers() const { return mContainers; }

    // Entries overlapping [first, last]: from the lower bound of first to the
    // upper bound of last.
    Map::const_iterator lowerBound(const int first) const;
    Map::const_iterator upperBound(const int last) const;

    // Paints the cached ranges as a strip: green in memory, red in use, blue
    // only on disk. unit is the timeline frames per unit of the handler.
    void drawCacheOnTimeline(QPainter* const p, const QRectF& drawRect, const int startFrame,
                             const int endFrame, const qreal unit = 1,
                             const int maxX = 1073741823) const;

private:
    Map mContainers;
};

#endif // HDDCACHABLECACHEHANDLER_H
