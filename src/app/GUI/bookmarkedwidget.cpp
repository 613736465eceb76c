/*
 * Places square items by hand along a strip, without a Qt layout. Adding or removing an item first
 * fits the strip's length in updateSize, then positions everything in updateLayout, which is also
 * the step after a resize or an arrow press. mFirstViewed is the scroll position; updateLayout
 * clamps it and derives mLastViewed from it, and the arrow handlers use both to stop at the ends.
 */
#include "bookmarkedwidget.h"

#include "Private/ksettings.h"
#include "sizesetter.h"

#include <QPushButton>

BookmarkedWidget::BookmarkedWidget(const bool vertical, const int itemSize, QWidget* const parent)
    : QWidget(parent), mVertical(vertical), mSize(itemSize), mUpArrow(new QPushButton(this)),
      mDownArrow(new QPushButton(this))
{
    // Only the size across the strip is fixed here; the length along it is left to updateSize and
    // place.
    for (QWidget* const w : {static_cast<QWidget*>(this), static_cast<QWidget*>(mUpArrow),
                             static_cast<QWidget*>(mDownArrow)}) {
        if (vertical)
            w->setFixedWidth(itemSize);
        else
            w->setFixedHeight(itemSize);
    }
    mUpArrow->setIcon(QIcon(kSettings::sIconsDir() + "/up-arrow.png"));
    mDownArrow->setIcon(QIcon(kSettings::sIconsDir() + "/down-arrow.png"));
    connect(mUpArrow, &QPushButton::pressed, this, [this] {
        if (mFirstViewed == 0)
            return;
        mFirstViewed--;
        updateLayout();
    });
    connect(mDownArrow, &QPushButton::pressed, this, [this] {
        if (mWidgets.count() == mLastViewed + 1)
            return;
        mFirstViewed++;
        updateLayout();
    });
    // shown by the layout pass only when the items do not fit
    mUpArrow->hide();
    mDownArrow->hide();
    setStyleSheet("QPushButton { border-radius: 0; };");
    kSizesUI::widget.add(this, [this](int) { updateLayout(); });
}

void BookmarkedWidget::addWidget(QWidget* const widget)
{
    widget->setParent(this);
    widget->setFixedSize(mSize, mSize);
    mWidgets.append(widget);
    updateSize();
    // Needed even after updateSize: a strip already at its maximum keeps its size, so no resize
    // event would lay out the new item.
    updateLayout();
}

void BookmarkedWidget::removeWidget(QWidget* const widget)
{
    mWidgets.removeOne(widget);
    widget->hide();
    // The item is out of the list and hidden at once, but destroyed only from the event loop, so
    // it may be removed from within one of its own handlers.
    widget->deleteLater();
    updateSize();
    updateLayout();
}

void BookmarkedWidget::updateSize()
{
    // For example, 10 items of 40 need 400; a strip limited to 300 becomes 300 long, and the
    // layout pass then brings in the arrows.
    const int length = count() * mSize;
    if (mVertical)
        resize(width(), qMin(length, maximumHeight()));
    else
        resize(qMin(length, maximumWidth()), height());
}

void BookmarkedWidget::resizeEvent(QResizeEvent* const e)
{
    QWidget::resizeEvent(e);
    updateLayout();
}

void BookmarkedWidget::place(QWidget* const widget, const int pos, const int length)
{
    if (mVertical) {
        widget->setFixedHeight(length);
        widget->move(0, pos);
    } else {
        widget->setFixedWidth(length);
        widget->move(pos, 0);
    }
}

void BookmarkedWidget::updateLayout()
{
    const int n = mWidgets.count();
    if (n == 0)
        return;
    const int length = mVertical ? height() : width();
    const int d = mSize;
    const int arrow = kSizesUI::widget.get();
    // Negative when the items do not fit. For 10 items of 40 in 300 with a widget size of 20,
    // spare is -100, (300 - 40) / 40 gives 6 visible items, and each arrow gets (300 - 240) / 2 =
    // 30.
    const int spare = length - n * d;
    int visible;
    int pos = 0;
    if (spare < 0) {
        // a strip too short for one item between its arrows shows the arrows alone
        visible = qMax(0, qMin(n, (length - 2 * arrow) / d));
        // Keeps the window full after a removal or a resize: with 10 items and 6 visible, the
        // first one shown is at most 4.
        mFirstViewed = qMax(0, qMin(n - visible, mFirstViewed));
        mLastViewed = mFirstViewed + visible - 1;
        const int arrowLength = qMax(0, (length - d * visible) / 2);
        place(mUpArrow, 0, arrowLength);
        mUpArrow->setEnabled(mFirstViewed > 0);
        mUpArrow->show();
        pos = arrowLength;
    } else {
        // Without a shortage, length / d is at least n, so all items show and the scroll position
        // returns to 0.
        visible = qMin(n, length / d);
        mFirstViewed = qMax(0, qMin(n - visible, mFirstViewed));
        mLastViewed = mFirstViewed + visible - 1;
        mUpArrow->hide();
    }
    for (int i = 0; i < n; i++) {
        QWidget* const widget = mWidgets.at(i);
        if (i < mFirstViewed || i >= mFirstViewed + visible) {
            widget->hide();
            continue;
        }
        widget->setFixedSize(d, d);
        widget->move(mVertical ? QPoint(0, pos) : QPoint(pos, 0));
        widget->show();
        pos += d;
    }
    if (spare < 0) {
        // Takes whatever is left, including the odd pixel lost when the up arrow's length was
        // halved.
        place(mDownArrow, pos, qMax(0, length - pos));
        mDownArrow->setEnabled(mLastViewed < n - 1);
        mDownArrow->show();
    } else {
        mDownArrow->hide();
    }
}
