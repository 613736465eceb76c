#ifndef BRUSHCONTEXEDWRAPPER_H
#define BRUSHCONTEXEDWRAPPER_H

#include "simplebrushwrapper.h"

#include <memory>

// A brush entry of a brush collection as the tools pick it.
class BrushContexedWrapper
{
public:
    explicit BrushContexedWrapper(const std::shared_ptr<SimpleBrushWrapper>& brush) : mBrush(brush)
    {
    }

    // null for an entry whose brush failed to load
    SimpleBrushWrapper* getSimpleBrush() const { return mBrush.get(); }

private:
    const std::shared_ptr<SimpleBrushWrapper> mBrush;
};

#endif // BRUSHCONTEXEDWRAPPER_H
