#ifndef BOXSCROLLWIDGET_H
#define BOXSCROLLWIDGET_H

#include "scrollwidget.h"

class BoxScroller;
class Canvas;
class Document;
class GraphSelection;
class TimelineHighlightWidget;

// The object and property tree list of a scene. It asks the document for its own mirror
// of the tree when built and removes it when destroyed.
class BoxScrollWidget : public ScrollWidget
{
public:
    BoxScrollWidget(Document& document, ScrollArea* parent);
    ~BoxScrollWidget() override;

    void setCurrentScene(Canvas* scene);
    void setKeysView(GraphSelection* keysView);
    TimelineHighlightWidget* requestHighlighter();
    BoxScroller* boxScroller() const { return mScroller; }

private:
    BoxScroller* const mScroller;
    std::weak_ptr<StdSelfRef> mCoreAbsWeak;
    SWT_Abstraction* mCoreAbs = nullptr;
};

#endif // BOXSCROLLWIDGET_H
