#ifndef MINIMALSCROLLWIDGET_H
#define MINIMALSCROLLWIDGET_H

#include <QWidget>

class ScrollArea;
class ScrollVisiblePartBase;

// A tall list inside a scroll area; only its visible part, kept over the viewport, holds
// row widgets.
class MinimalScrollWidget : public QWidget
{
public:
    MinimalScrollWidget(ScrollVisiblePartBase* visiblePart, ScrollArea* parent);

    // sets the list's own height from its content
    virtual void updateHeight() = 0;

    void setWidth(int width);
    // aligned down to whole rows
    void changeVisibleTop(int top);
    // rounded up to whole rows
    void changeVisibleHeight(int height);
    void scrollParentAreaBy(int dy);
    int parentAreaHeight() const;

    ScrollVisiblePartBase* visiblePartBase() const { return mMinimalVisiblePart; }
    ScrollArea* parentArea() const { return mParentScrollArea; }

    // the wiring of a list to its area: scrolling, height and width
    void connectToArea();

protected:
    ScrollVisiblePartBase* const mMinimalVisiblePart;
    ScrollArea* const mParentScrollArea;
};

#endif // MINIMALSCROLLWIDGET_H
