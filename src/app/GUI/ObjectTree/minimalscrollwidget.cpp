/*
 * Moves a small widget of rows along a tall one, so that only the part in view needs rows. The
 * scroll area's signals drive it once connectToArea has been called: scrolling shifts the visible
 * part, and resizing changes its height or width.
 */
#include "minimalscrollwidget.h"

#include "GUI/scrollarea.h"
#include "scrollvisiblepartbase.h"
#include "sizesetter.h"

#include <QScrollBar>

MinimalScrollWidget::MinimalScrollWidget(ScrollVisiblePartBase* const visiblePart,
                                         ScrollArea* const parent)
    : QWidget(parent), mMinimalVisiblePart(visiblePart), mParentScrollArea(parent)
{
    visiblePart->setParent(this);
}

void MinimalScrollWidget::connectToArea()
{
    ScrollArea* const area = mParentScrollArea;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MinimalScrollWidget::changeVisibleTop);
    connect(area, &ScrollArea::heightChanged, this, &MinimalScrollWidget::changeVisibleHeight);
    connect(area, &ScrollArea::widthChanged, this, &MinimalScrollWidget::setWidth);
}

void MinimalScrollWidget::setWidth(const int width)
{
    setFixedWidth(width);
    mMinimalVisiblePart->setFixedWidth(width);
    mMinimalVisiblePart->updateRowWidths();
}

void MinimalScrollWidget::changeVisibleTop(const int top)
{
    const int h = kSizesUI::widget.get();
    // Rounds down to a whole row: with rows of 20, a scroll position of 47 puts the visible part
    // at 40, so its first row lines up with an entry.
    const int aligned = h > 0 ? top - top % h : top;
    mMinimalVisiblePart->move(0, aligned);
    mMinimalVisiblePart->setVisibleTop(aligned);
}

void MinimalScrollWidget::changeVisibleHeight(const int height)
{
    const int h = kSizesUI::widget.get();
    // Rounds up so that a partly visible row is covered: a height of 50 with rows of 20 gives 3
    // rows, or 60 pixels.
    const int rows = h > 0 ? (height + h - 1) / h : 0;
    mMinimalVisiblePart->setVisibleHeight(rows * h);
}

void MinimalScrollWidget::scrollParentAreaBy(const int dy)
{
    mParentScrollArea->scrollBy(dy);
}

int MinimalScrollWidget::parentAreaHeight() const
{
    return mParentScrollArea->height();
}
