#ifndef RENDERDATAHANDLER_H
#define RENDERDATAHANDLER_H

#include <map>
#include <memory>

class BoxRenderData;

// The render data a box has made and not yet seen finished, one per relative
// frame told apart to a thousandth; holds them alive while they render.
// GUI thread only.
class RenderDataHandler
{
public:
    BoxRenderData* getItemAtRelFrame(double relFrame) const;
    void addItemAtRelFrame(const std::shared_ptr<BoxRenderData>& data);
    bool removeItemAtRelFrame(double relFrame);
    // Removes whatever is stored at data's frame, not necessarily data.
    bool removeItem(const std::shared_ptr<BoxRenderData>& data);
    // Removes the entry only when it holds data itself.
    bool removeItemIfStored(const BoxRenderData* data);
    void clear() { mItems.clear(); }

    bool isEmpty() const { return mItems.empty(); }
    int count() const { return int(mItems.size()); }

    static int sKey(double relFrame);

private:
    std::map<int, std::shared_ptr<BoxRenderData>> mItems;
};

#endif // RENDERDATAHANDLER_H
