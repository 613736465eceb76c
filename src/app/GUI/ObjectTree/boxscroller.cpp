/*
 * Shows the part of the object tree in view and decides where dragged data would land. A drag
 * event records the pointer's y and looks up a target, which painting marks with a white outline
 * or line; a drop looks it up again and hands the data over. Near the top or bottom edge a timer
 * scrolls and repeats the lookup from the recorded y. The mime data is kept from entry until the
 * drag leaves or drops, because the lookup asks the targets whether they accept it.
 */
#include "boxscroller.h"

#include "GUI/reported.h"
#include "boxsinglewidget.h"
#include "scrollwidget.h"
#include "singlewidgettarget.h"
#include "sizesetter.h"
#include "swt_abstraction.h"
#include "timelinehighlightwidget.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QtMath>

BoxScroller::BoxScroller(ScrollWidget* const parent)
    : ScrollWidgetVisiblePart(parent), mCurrentDragRect(QPoint(0, 0), QPoint(-1, -1))
{
    // a class of its own keeps the style sheet's plain-widget background
    setAttribute(Qt::WA_StyledBackground);
    setAcceptDrops(true);
}

QWidget* BoxScroller::createNewSingleWidget()
{
    const auto row = new BoxSingleWidget(this);
    row->installEventFilter(this);
    connect(row, &BoxSingleWidget::editFinished, this, &BoxScroller::editFinished);
    connect(row, &BoxSingleWidget::editChanging, this, &BoxScroller::editChanging);
    return row;
}

TimelineHighlightWidget* BoxScroller::requestHighlighter()
{
    if (!mHighlighter) {
        mHighlighter = new TimelineHighlightWidget(false, this);
        mHighlighter->resize(size());
        // the rows above it take their own clicks
        mHighlighter->lower();
    }
    return mHighlighter;
}

void BoxScroller::resizeEvent(QResizeEvent* const event)
{
    if (mHighlighter)
        mHighlighter->resize(size());
    ScrollWidgetVisiblePart::resizeEvent(event);
}

// The rows cover the overlay, so the rows tell it which one the pointer is over.
bool BoxScroller::eventFilter(QObject* const watched, QEvent* const event)
{
    const int h = kSizesUI::widget.get();
    // Rows are equally high, so y / h is the row index: y 60 at height 20 is row 3. A height of 0
    // would divide by zero.
    if (mHighlighter && h > 0) {
        if (event->type() == QEvent::Enter)
            mHighlighter->setHoveredRow(static_cast<QWidget*>(watched)->y() / h);
        else if (event->type() == QEvent::Leave)
            mHighlighter->setHoveredRow(-1);
    }
    return ScrollWidgetVisiblePart::eventFilter(watched, event);
}

void BoxScroller::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(QColor(40, 40, 40), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int h = kSizesUI::widget.get();
    // only the lines over this part: the list may be millions of pixels tall
    const int content = static_cast<ScrollWidget*>(parentList())->contentHeight();
    // With content 200, top 60, row height 20 and height 100, the end is min(120, 101), which
    // gives lines at 20, 40, 60, 80 and 100.
    const int end = qMin(content - h - getVisibleTop(), height() + 1);
    for (int y = h; h > 0 && y < end; y += h)
        p.drawLine(0, y, width(), y);
    // The rectangle may be left from an earlier lookup, so the target decides whether it is drawn.
    if (mCurrentDropTarget.isValid()) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(mCurrentDragRect);
    }
}

bool BoxScroller::tryDropInto(SWT_Abstraction* const abstraction, const int index,
                              DropTarget& result) const
{
    const int id = qBound(0, index, abstraction->getChildren().count());
    if (!abstraction->getTarget()->SWT_dropIntoSupport(id, mCurrentMimeData))
        return false;
    result = {abstraction, id, DropType::into};
    return true;
}

bool BoxScroller::tryOn(SWT_Abstraction* const abstraction, QWidget* const row, DropTarget& result)
{
    if (!abstraction->getTarget()->SWT_dropSupport(mCurrentMimeData))
        return false;
    result = {abstraction, 0, DropType::on};
    mCurrentDragRect = QRect(row->pos(), QPoint(row->x() + row->width(), row->y() + row->height()));
    return true;
}

// Into the parent, before the row or, below it, after its whole shown subtree.
bool BoxScroller::tryIntoParent(SWT_Abstraction* const abstraction, QWidget* const row,
                                const bool below, DropTarget& result)
{
    SWT_Abstraction* const parent = abstraction->getParent();
    if (!parent)
        return false;
    // For child 2 the upper half of the row gives index 2 and the lower half 3.
    const int index = abstraction->getIdInParent() + (below ? 1 : 0);
    if (!tryDropInto(parent, index, result))
        return false;
    // A row at y 40 whose shown subtree is 60 high gets its lower line at 100.
    const int y = row->y() + (below ? abstraction->getHeight() : 0);
    mCurrentDragRect = QRect(QPoint(row->x(), y), QPoint(row->x() + width() - 1, y));
    return true;
}

// Tries the row under the pointer, then the rows above from near to far, then those below. The
// helpers ask the target and fill result only on success, so the first taker wins and a refusal
// leaves no trace.
BoxScroller::DropTarget BoxScroller::getClosestDropTarget(const int y)
{
    DropTarget result;
    SWT_Abstraction* const main = getMainAbstraction();
    const int h = kSizesUI::widget.get();
    if (!main || h <= 0)
        return result;
    const QList<QWidget*>& rowList = rows();
    const int r = y / h;
    if (r >= 0 && r < rowList.count()) {
        const auto row = static_cast<BoxSingleWidget*>(rowList.at(r));
        // A hidden row has no item to aim at, so a drop there is offered to the main target, after
        // its last child.
        if (row->isHidden()) {
            if (tryDropInto(main, main->getChildren().count(), result)) {
                const int lineY = filledRowCount() * h;
                mCurrentDragRect = QRect(QPoint(0, lineY), QPoint(width() - 1, lineY));
                return result;
            }
        } else if (SWT_Abstraction* const abstraction = row->getTargetAbstraction()) {
            const int m = y - r * h;
            // d is the distance to the nearest row edge in row heights. At height 20, y 45 gives
            // 0.25, so the gap is tried first; y 50 gives 0.5, so the row itself is.
            const qreal quotient = qreal(y) / h;
            const qreal d = qAbs(quotient - qRound(quotient));
            const bool below = m >= h / 2;
            // Below a row with shown children the gap lies after the whole subtree, away from the
            // pointer, so the row is tried first there too.
            const bool onFirst =
                (below && abstraction->contentVisible() && !abstraction->getChildren().isEmpty()) ||
                d > 0.333;
            if (onFirst) {
                if (tryOn(abstraction, row, result) ||
                    tryIntoParent(abstraction, row, below, result))
                    return result;
            } else if (tryIntoParent(abstraction, row, below, result) ||
                       tryOn(abstraction, row, result)) {
                return result;
            }
        }
    }
    for (int i = qMin(r, rowList.count()) - 1; i >= 0; i--) {
        const auto row = static_cast<BoxSingleWidget*>(rowList.at(i));
        SWT_Abstraction* const abstraction = row->getTargetAbstraction();
        if (row->isHidden() || !abstraction)
            continue;
        if (tryOn(abstraction, row, result) || tryIntoParent(abstraction, row, true, result))
            return result;
    }
    // A row below can take the data only as its first child, marked by a line indented by one row
    // height.
    for (int i = qMax(r + 1, 0); i < rowList.count(); i++) {
        const auto row = static_cast<BoxSingleWidget*>(rowList.at(i));
        SWT_Abstraction* const abstraction = row->getTargetAbstraction();
        if (row->isHidden() || !abstraction)
            continue;
        if (tryDropInto(abstraction, 0, result)) {
            const int lineY = row->y() + h;
            mCurrentDragRect =
                QRect(QPoint(row->x() + h, lineY), QPoint(row->x() + h + width() - 1, lineY));
            return result;
        }
    }
    return DropTarget();
}

void BoxScroller::updateDropTarget()
{
    mCurrentDropTarget = getClosestDropTarget(mLastDragMoveY);
}

void BoxScroller::clearDrag()
{
    mCurrentMimeData = nullptr;
    mCurrentDropTarget = DropTarget();
}

void BoxScroller::stopScrolling()
{
    if (!mScrollTimer.isActive())
        return;
    // Each start connects one direction, so a connection left behind would make the next start
    // scroll both ways or twice.
    disconnect(&mScrollTimer, nullptr, nullptr, nullptr);
    mScrollTimer.stop();
}

void BoxScroller::scrollUp()
{
    // The rows move under a pointer that may be still, so the target is looked up again without a
    // move event.
    parentList()->scrollParentAreaBy(-kSizesUI::widget.get());
    updateDropTarget();
    update();
}

void BoxScroller::scrollDown()
{
    parentList()->scrollParentAreaBy(kSizesUI::widget.get());
    updateDropTarget();
    update();
}

void BoxScroller::autoScrollFor(const int y)
{
    // At height 200 the zones are y up to 29 and y from 171. A running timer is left alone, as
    // each move would otherwise add a connection and restart the 300 ms wait.
    if (y <= 29) {
        if (!mScrollTimer.isActive()) {
            connect(&mScrollTimer, &QTimer::timeout, this, &BoxScroller::scrollUp);
            mScrollTimer.start(300);
        }
    } else if (y >= height() - 29) {
        if (!mScrollTimer.isActive()) {
            connect(&mScrollTimer, &QTimer::timeout, this, &BoxScroller::scrollDown);
            mScrollTimer.start(300);
        }
    } else {
        stopScrolling();
    }
}

void BoxScroller::dragEnterEvent(QDragEnterEvent* const event)
{
    mLastDragMoveY = qRound(event->posF().y());
    mCurrentMimeData = event->mimeData();
    updateDropTarget();
    // Accepted whether or not a target was found, so that moves keep coming and may find one.
    if (event->mimeData())
        event->acceptProposedAction();
    update();
}

void BoxScroller::dragMoveEvent(QDragMoveEvent* const event)
{
    event->acceptProposedAction();
    const int y = qRound(event->posF().y());
    autoScrollFor(y);
    mLastDragMoveY = y;
    updateDropTarget();
    update();
}

void BoxScroller::dragLeaveEvent(QDragLeaveEvent* const event)
{
    clearDrag();
    stopScrolling();
    event->accept();
    update();
}

void BoxScroller::dropEvent(QDropEvent* const event)
{
    stopScrolling();
    // The drop may come at another place than the last move, so the target is found anew.
    mLastDragMoveY = qRound(event->posF().y());
    mCurrentMimeData = event->mimeData();
    updateDropTarget();
    const DropTarget target = mCurrentDropTarget;
    if (target.isValid()) {
        SingleWidgetTarget* const dropped = target.fTargetParent->getTarget();
        gReported([&]() {
            if (target.fDropType == DropType::on)
                dropped->SWT_drop(mCurrentMimeData);
            else
                dropped->SWT_dropInto(target.fTargetId, mCurrentMimeData);
        });
        planContentUpdate();
        emit editFinished();
    }
    clearDrag();
    update();
}
