/*
 * Keeps a bar of brush tiles in step with a brush context: its bookmarkAdded signal adds a tile
 * for the wrapper and bookmarkRemoved takes that wrapper's tile away.
 */
#include "bookmarkedbrushes.h"

#include "GUI/BrushWidgets/brushwidget.h"
#include "Paint/brushescontext.h"

BookmarkedBrushes::BookmarkedBrushes(const bool vertical, const int itemSize,
                                     BrushesContext* const context, QWidget* const parent)
    : BookmarkedWidget(vertical, itemSize, parent), mContext(context)
{
    connect(
        context, &BrushesContext::bookmarkAdded, this,
        [this](BrushContexedWrapper* const wrapper) { addWidget(new BrushWidget(wrapper, this)); });
    connect(context, &BrushesContext::bookmarkRemoved, this,
            [this](BrushContexedWrapper* const wrapper) {
                for (int i = 0; i < count(); i++) {
                    const auto tile = static_cast<BrushWidget*>(getWidget(i));
                    if (tile->getBrushWrapper() != wrapper)
                        continue;
                    // Removing a tile changes the count and the indexes the loop runs on, so it
                    // stops at the first match.
                    removeWidget(tile);
                    return;
                }
            });
}
