/*
 * Finds, hands over and paints cache containers through one map sorted by range. A frame n is
 * looked up as the range {n, n}, which matches the entry that holds n, and both frame getters
 * start from that position. Painting walks the entries in order and stops at the first one past
 * the visible frames.
 */
#include "hddcachablecachehandler.h"

#include "hddcachablerangecont.h"
#include "simplemath.h"

#include <QPainter>

#include <cmath>

bool HddCachableCacheHandler::addContainer(const std::shared_ptr<HddCachableRangeCont>& container)
{
    const iValueRange range = container->getRange();
    if (range.isEmpty())
        return false;
    return mContainers.emplace(range, container).second;
}

std::shared_ptr<HddCachableRangeCont>
HddCachableCacheHandler::takeContainer(HddCachableRangeCont* const container)
{
    const auto it = mContainers.find(container->getRange());
    if (it == mContainers.end() || it->second.get() != container)
        return nullptr;
    // Moved out before the erase, since the map may hold the last reference and the container
    // itself can be the caller.
    auto result = std::move(it->second);
    mContainers.erase(it);
    return result;
}

HddCachableRangeCont* HddCachableCacheHandler::getContainerAtFrame(const int frame) const
{
    const auto it = lowerBound(frame);
    if (it == mContainers.end())
        return nullptr;
    // The lower bound may be a later entry: with 0-4 and 10-14 cached, frame 7 finds 10-14 and is
    // turned down here.
    if (!it->first.inRange(frame))
        return nullptr;
    return it->second.get();
}

HddCachableRangeCont* HddCachableCacheHandler::getContainerAtOrBeforeFrame(const int frame) const
{
    auto it = upperBound(frame);
    if (it == mContainers.begin())
        return nullptr;
    return (--it)->second.get();
}

HddCachableCacheHandler::Map::const_iterator
HddCachableCacheHandler::lowerBound(const int first) const
{
    return mContainers.lower_bound({first, first});
}

HddCachableCacheHandler::Map::const_iterator
HddCachableCacheHandler::upperBound(const int last) const
{
    return mContainers.upper_bound({last, last});
}

void HddCachableCacheHandler::drawCacheOnTimeline(QPainter* const p, const QRectF& drawRect,
                                                  const int startFrame, const int endFrame,
                                                  const qreal unit, const int maxX) const
{
    if (startFrame > endFrame)
        return;
    p->save();
    // Frames become units here: with 24 frames a unit, frame 30 gives 1.25 and the walk starts at
    // unit 1, which is still partly visible.
    const qreal startUnit = startFrame / unit;
    const int firstUnit =
        isInteger4Dec(startUnit) ? qRound(startUnit) : static_cast<int>(std::floor(startUnit));
    // In frames, so that each rectangle starts where the previous one ended.
    int lastFrame = startFrame;
    const qreal pixelsPerFrame = drawRect.width() / (endFrame - startFrame + 1);
    p->setBrush(QColor(0, 255, 0, 75));
    p->setPen(Qt::NoPen);
    int lastX = qRound(drawRect.x());
    const int y = qRound(drawRect.y());
    const int bottom = y + qRound(drawRect.height()) - 1;
    for (auto it = lowerBound(firstUnit); it != mContainers.end(); it++) {
        const auto cont = it->second.get();
        const int first = qMax(startFrame - 1, qRound(cont->getRangeMin() * unit));
        if (first > endFrame + 1)
            break;
        const int last = qMin(endFrame + 1, qRound((cont->getRangeMax() + 1) * unit));
        if (last < startFrame)
            continue;
        int x = qRound((first - startFrame) * pixelsPerFrame + drawRect.x());
        int width = qRound((last - first) * pixelsPerFrame);
        // Rounding x and width separately can make neighbours overlap, and the translucent colours
        // would add up there. With one-frame units at 1.5 pixels a frame from x 0, frame 1 ends at
        // 4 but frame 2 starts at 3 with width 2; it is moved to 4 with width 1, still ending at
        // 5.
        if (first == lastFrame) {
            width += x - lastX;
            x = lastX;
        }
        if (x > maxX)
            break;
        QColor color;
        if (!cont->storesDataInMemory())
            color = QColor(0, 0, 255, 75);
        else if (cont->inUse())
            color = QColor(255, 0, 0, 75);
        else
            color = QColor(0, 255, 0, 75);
        lastX = x + width;
        p->fillRect(QRect(QPoint(x, y), QPoint(qMin(maxX, x + width) - 1, bottom)), color);
        lastFrame = last;
    }
    p->restore();
}
