#ifndef RENDERDATAHANDLER_H
#define RENDERDATAHANDLER_H

#include <memory>
#include <utility>
#include <vector>

class BoxRenderData;

// The render data a box has made and not yet seen finished, one per relative
// frame told apart to a thousandth; holds them alive while they render.
// GUI thread only. A box rarely has more than a few renders pending, so they
// are kept sorted in a vector that keeps its room from frame to frame.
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
    void clear();

    bool isEmpty() const { return mItems.empty(); }
    int count() const { return int(mItems.size()); }

    static int sKey(double relFrame);

private:
    using Item = std::pair<int, std::shared_ptr<BoxRenderData>>;
    using Items = std::vector<Item>;

    Items::iterator lowerBound(int key);
    Items::const_iterator find(int key) const;
    void erase(Items::const_iterator it);

    Items mItems;
};

#endif // RENDERDATAHANDLER_H
