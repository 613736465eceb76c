/*
 * Sets up a vertical scroller whose content follows the viewport's width, and reports size changes
 * by dimension. Wheel steps handed to callWheelEvent() become moves of the vertical bar through
 * scrollBy().
 */
#include "scrollarea.h"

#include "sizesetter.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

ScrollArea::ScrollArea(QWidget* const parent) : QScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent bar keeps the viewport's width the same when the content outgrows its height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Window);
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
}

void ScrollArea::resizeEvent(QResizeEvent* const event)
{
    // Signals go out before the base class refits the content, so rows changed by a listener are
    // counted in that pass.
    const int height = event->size().height();
    if (height != mLastHeight) {
        mLastHeight = height;
        emit heightChanged(height);
    }
    const int width = event->size().width();
    if (width != mLastWidth) {
        mLastWidth = width;
        emit widthChanged(width);
    }
    QScrollArea::resizeEvent(event);
}

void ScrollArea::scrollBy(const int dy)
{
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void ScrollArea::callWheelEvent(QWheelEvent* const event)
{
    const int delta = event->angleDelta().y();
    // a sideways or touchpad-only step is no vertical scroll
    if (delta == 0)
        return;
    const int h = kSizesUI::widget.get();
    // Only the direction counts: a delta of 120 or 240 moves up by one row alike.
    scrollBy(delta > 0 ? -h : h);
}

BoxScrollArea::BoxScrollArea(QWidget* const parent) : ScrollArea(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}
