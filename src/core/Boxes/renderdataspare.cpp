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
    mType = &typeid(*object);
    void* const memory = dynamic_cast<void*>(object);
    object->mKeepMemory = true;
    // the last reference goes: guarded pointers to the data now read null
    data.reset();
    object->~BoxRenderData();
    mMemory = memory;
    return true;
}

void* RenderDataSpare::take(const std::type_info& type)
{
    if (!mMemory || *mType != type)
        return nullptr;
    return std::exchange(mMemory, nullptr);
}
