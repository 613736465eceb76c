/*
 * Paints one file entry and turns mouse input on it into selection, a menu or a drag. A press only
 * records its position, a move far enough from there drags the file out as a URL, and a release
 * changes the selection through the list. The row does not own its entry: the list assigns another
 * as it scrolls, and null for a spare row.
 */
#include "filesourcewidget.h"

#include "FileCacheHandlers/filecachehandler.h"
#include "GUI/outermostwidget.h"
#include "filesourcelist.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

FileSourceWidget::FileSourceWidget(FileSourceListVisibleWidget* const parent)
    : QWidget(parent), mParent(parent)
{
    // The list computes positions from this same size, so rows must keep exactly that height.
    kSizesUI::widget.add(this, [this](const int size) { setFixedHeight(size); });
}

void FileSourceWidget::setTargetAbstraction(FileCacheHandlerAbstraction* const entry)
{
    mTarget = entry;
    setToolTip(entry ? entry->handler()->path() : QString());
}

void FileSourceWidget::mousePressEvent(QMouseEvent* const event)
{
    mPressX = qRound(event->localPos().x());
    mPressY = qRound(event->localPos().y());
}

void FileSourceWidget::mouseMoveEvent(QMouseEvent* const event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mTarget)
        return;
    const QPoint pos = event->localPos().toPoint();
    if (qAbs(pos.x() - mPressX) + qAbs(pos.y() - mPressY) < QApplication::startDragDistance())
        return;
    const auto drag = new QDrag(this);
    const auto data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(mTarget->handler()->path())});
    drag->setMimeData(data);
    // the window's key filter keeps its shortcuts during the drag
    drag->installEventFilter(gOutermostWidget(this));
    // one drag per press
    mPressX = pos.x();
    mPressY = pos.y();
    ModalHooks::sExecDrag(drag, Qt::CopyAction | Qt::MoveAction);
}

void FileSourceWidget::mouseReleaseEvent(QMouseEvent* const event)
{
    if (!mTarget)
        return;
    const QPointer<FileCacheHandlerAbstraction> target = mTarget;
    if (event->button() == Qt::LeftButton) {
        if (event->modifiers() & Qt::ShiftModifier) {
            target->setSelected(!target->isSelected());
        } else {
            // Clearing comes first, as it would otherwise undo the selection of this entry too.
            // With Shift the other entries keep their state.
            mParent->clearSelected();
            target->setSelected(true);
        }
    } else {
        // A right click on a selected row keeps the whole selection, so the menu acts on all of
        // it.
        if (!target->isSelected()) {
            mParent->clearSelected();
            target->setSelected(true);
        }
        // Delete in this menu can remove the entry, so target must not be used after it without a
        // test.
        mParent->showContextMenu(event->globalPos());
    }
    update();
}

void FileSourceWidget::paintEvent(QPaintEvent*)
{
    const int h = kSizesUI::widget.get();
    if (!mTarget || width() - 1 < 2 * h)
        return;
    QPainter p(this);
    const QString path = mTarget->handler()->path();
    const QString text = mFileNameOnly ? path.split('/').last() : path;
    // The start of the text is cut, keeping the file's ending readable. At width 200 and a row of
    // 20 there is room for 170 pixels, just what the rectangle below spans from 20 to 189.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideLeft, int(width() - 1.5 * h));
    const int textWidth = p.fontMetrics().horizontalAdvance(shown);
    if (mTarget->isSelected()) {
        p.fillRect(QRect(h / 2, 0, textWidth + h, h), QColor(180, 180, 180));
        p.setPen(Qt::black);
    }
    // Tested after the selection so that red replaces black for a missing file that is selected.
    if (mTarget->handler()->fileMissing())
        p.setPen(Qt::red);
    const int half = int(h * -0.5);
    p.drawText(QRect(QPoint(h, 0), QPoint(width() - 1 + half, height() - 1)),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
}
