#ifndef RENDERDATASPARE_H
#define RENDERDATASPARE_H

#include <memory>
#include <typeinfo>

class BoxRenderData;

// The memory of a box's last render data, once nothing else held the data: the
// box's next render of the same kind is built in it instead of a fresh
// allocation (BoxRenderData::sCreate). The data itself is destroyed when kept,
// so whatever pointed to it sees it gone and its image is freed at once.
// GUI thread only.
class RenderDataSpare
{
public:
    RenderDataSpare() = default;
    RenderDataSpare(const RenderDataSpare&) = delete;
    RenderDataSpare& operator=(const RenderDataSpare&) = delete;
    ~RenderDataSpare();

    // Keeps data's memory when data is its only reference, it was made by
    // BoxRenderData::sCreate and no memory is kept yet; data is then null.
    bool keep(std::shared_ptr<BoxRenderData>& data);
    // The same for a data made so whose last reference just went, from its deleter;
    // false leaves data to the caller.
    bool keepReleased(BoxRenderData* data);
    // The kept memory when it held an object of the type; the caller builds in it.
    void* take(const std::type_info& type);

    bool holdsMemory() const { return mMemory; }

private:
    void store(BoxRenderData* data);

    void* mMemory = nullptr;
    const std::type_info* mType = nullptr;
};

#endif // RENDERDATASPARE_H
