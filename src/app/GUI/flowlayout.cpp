/*
 * Arranges items in rows, with doLayout serving both as the measuring and as the placing pass.
 * heightForWidth runs it without touching the items, and setGeometry runs it again to move them,
 * so the height promised and the height used come from the same arithmetic. Gaps come from the
 * constructor's values, or, where these are negative, from the parent and finally from the item's
 * own style.
 */
#include "flowlayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* const parent, const int margin, const int hSpacing,
                       const int vSpacing)
    : QLayout(parent), mHSpacing(hSpacing), mVSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(const int margin, const int hSpacing, const int vSpacing)
    : mHSpacing(hSpacing), mVSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, and takeAt returns null once the list is empty, which ends the
    // loop. Deleting a widget's item leaves the widget itself alive.
    while (const auto item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* const item)
{
    mItems.append(item);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const auto item : mItems)
        size = size.expandedTo(item->minimumSize());
    // Without items the size is still the invalid one it started as, and no margins are added to
    // it.
    if (size.isValid()) {
        const QMargins m = contentsMargins();
        size += QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    return size;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QLayoutItem* FlowLayout::itemAt(const int index) const
{
    return index >= 0 && index < mItems.count() ? mItems.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(const int index)
{
    return index >= 0 && index < mItems.count() ? mItems.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return mItems.count();
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(const int width) const
{
    // The height of 0 does no harm, because doLayout reads only the position and width of the
    // rectangle.
    return doLayout(QRect(0, 0, width, 0), true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

int FlowLayout::horizontalSpacing() const
{
    return mHSpacing >= 0 ? mHSpacing : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return mVSpacing >= 0 ? mVSpacing : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

// Returns -1 when the layout has no parent yet, which itemSpacing takes as the sign to ask the
// item's widget instead.
int FlowLayout::smartSpacing(const QStyle::PixelMetric metric) const
{
    const auto parentObj = parent();
    if (!parentObj)
        return -1;
    if (parentObj->isWidgetType()) {
        const auto widget = static_cast<QWidget*>(parentObj);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(parentObj)->spacing();
}

int FlowLayout::itemSpacing(QLayoutItem* const item, const Qt::Orientation orientation) const
{
    const bool horizontal = orientation == Qt::Horizontal;
    const int spacing = horizontal ? horizontalSpacing() : verticalSpacing();
    if (spacing != -1)
        return spacing;
    const auto widget = item->widget();
    if (!widget)
        return spacing;
    return widget->style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType,
                                          orientation);
}

// With no margins, a width of 100, gaps of 5 and three items of 40 x 20, the items start at x 0
// and 45; the third would end at 129, beyond 99, so it moves to x 0, y 25, and the result is 45.
int FlowLayout::doLayout(const QRect& rect, const bool testOnly) const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    if (mItems.isEmpty())
        return top + bottom;
    const int x0 = rect.x() + left;
    const int rightEdge = rect.x() + rect.width() - 1 - right;
    int x = x0;
    int y = rect.y() + top;
    int lineHeight = 0;
    for (const auto item : mItems) {
        const int hGap = itemSpacing(item, Qt::Horizontal);
        const int vGap = itemSpacing(item, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + hGap;
        // an item whose last pixel lands on the right edge still fits
        if (x + hint.width() - 1 > rightEdge && lineHeight > 0) {
            x = x0;
            y += lineHeight + vGap;
            nextX = x + hint.width() + hGap;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Subtracting rect.y() turns the bottom position into a height, whatever the offset of the
    // rectangle.
    return y + lineHeight - rect.y() + bottom;
}
