/*
 * Keeps render data in a vector sorted by a whole-number key made from the relative frame, so a
 * lookup is a binary search and no two entries share a key. Storing and removing both work the key
 * out from fRelFrame, which therefore must not change while a data is stored.
 */
#include "renderdatahandler.h"

#include "boxrenderdata.h"

#include <QtGlobal>

#include <algorithm>

// Frame 12.3456 gives 12346, while 12.3001 and 12.3004 both give 12300 and share one entry.
int RenderDataHandler::sKey(double relFrame)
{
    // Halves go up, as qRound does them.
    return qRound(relFrame * 1000);
}

// Gives the entry with the key or, failing that, the place where inserting it keeps the order.
RenderDataHandler::Items::iterator RenderDataHandler::lowerBound(const int key)
{
    return std::lower_bound(mItems.begin(), mItems.end(), key,
                            [](const Item& item, const int k) { return item.first < k; });
}

RenderDataHandler::Items::const_iterator RenderDataHandler::find(const int key) const
{
    const auto it = std::lower_bound(mItems.begin(), mItems.end(), key,
                                     [](const Item& item, const int k) { return item.first < k; });
    return it != mItems.end() && it->first == key ? it : mItems.end();
}

BoxRenderData* RenderDataHandler::getItemAtRelFrame(double relFrame) const
{
    const auto it = find(sKey(relFrame));
    return it == mItems.end() ? nullptr : it->second.get();
}

void RenderDataHandler::addItemAtRelFrame(const std::shared_ptr<BoxRenderData>& data)
{
    const int key = sKey(data->fRelFrame);
    const auto it = lowerBound(key);
    if (it != mItems.end() && it->first == key)
        it->second = data;
    else
        mItems.emplace(it, key, data);
}

bool RenderDataHandler::removeItemAtRelFrame(double relFrame)
{
    const auto it = find(sKey(relFrame));
    if (it == mItems.end())
        return false;
    erase(it);
    return true;
}

bool RenderDataHandler::removeItem(const std::shared_ptr<BoxRenderData>& data)
{
    return removeItemAtRelFrame(data->fRelFrame);
}

bool RenderDataHandler::removeItemIfStored(const BoxRenderData* data)
{
    const auto it = find(sKey(data->fRelFrame));
    // Another data may have replaced this one under the same key, and it has to stay.
    if (it == mItems.end() || it->second.get() != data)
        return false;
    erase(it);
    return true;
}

void RenderDataHandler::erase(const Items::const_iterator it)
{
    // released once the list is settled: the last owner's release may reach back here
    const auto released = std::move(mItems[it - mItems.cbegin()].second);
    mItems.erase(it);
}

void RenderDataHandler::clear()
{
    // Moved out first, so the data released at the end of the scope finds the list already empty.
    const Items released = std::move(mItems);
    mItems.clear();
}
