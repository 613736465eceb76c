#include "renderdataspare.h"

#include "boxrenderdata.h"

#include <new>
#include <utility>

RenderDataSpare::~RenderDataSpare()
{
    ::operator delete(mMemory);
}

bool RenderDataSpare::keep(std::shared_ptr<BoxRenderData>& data)
{
    // Any other reference (a layer's list, a running task, a cache) means the
    // data is still in use.
    if (mMemory || !data || data.use_count() != 1 || !BoxRenderData::sReleasable(data))
        return false;
    BoxRenderData* const object = data.get();
    object->mKeepMemory = true;
    // the last reference goes: guarded pointers to the data now read null
    data.reset();
    store(object);
    return true;
}

bool RenderDataSpare::keepReleased(BoxRenderData* const data)
{
    if (mMemory)
        return false;
    store(data);
    return true;
}

void RenderDataSpare::store(BoxRenderData* const data)
{
    mType = &typeid(*data);
    void* const memory = dynamic_cast<void*>(data);
    data->~BoxRenderData();
    mMemory = memory;
}

void* RenderDataSpare::take(const std::type_info& type)
{
    if (!mMemory || *mType != type)
        return nullptr;
    return std::exchange(mMemory, nullptr);
}
