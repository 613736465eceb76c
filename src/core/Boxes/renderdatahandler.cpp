#include "renderdatahandler.h"

#include "boxrenderdata.h"

#include <QtGlobal>

int RenderDataHandler::sKey(double relFrame)
{
    // Halves go up, as qRound does them.
    return qRound(relFrame * 1000);
}

BoxRenderData* RenderDataHandler::getItemAtRelFrame(double relFrame) const
{
    const auto it = mItems.find(sKey(relFrame));
    return it == mItems.end() ? nullptr : it->second.get();
}

void RenderDataHandler::addItemAtRelFrame(const std::shared_ptr<BoxRenderData>& data)
{
    mItems[sKey(data->fRelFrame)] = data;
}

bool RenderDataHandler::removeItemAtRelFrame(double relFrame)
{
    return mItems.erase(sKey(relFrame)) > 0;
}

bool RenderDataHandler::removeItem(const std::shared_ptr<BoxRenderData>& data)
{
    return removeItemAtRelFrame(data->fRelFrame);
}

bool RenderDataHandler::removeItemIfStored(const BoxRenderData* data)
{
    const auto it = mItems.find(sKey(data->fRelFrame));
    if (it == mItems.end() || it->second.get() != data)
        return false;
    mItems.erase(it);
    return true;
}
