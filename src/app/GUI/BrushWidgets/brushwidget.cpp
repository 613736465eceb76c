/*
 * Draws one brush tile and turns mouse presses into calls on its wrapper. The selection is kept by
 * the wrapper, not here: its selectionChanged makes the tile repaint and pass the selection on,
 * whoever caused it. The pointer to the wrapper becomes null when the wrapper is deleted, so it is
 * tested again after calls that may run other code.
 */
#include "brushwidget.h"

#include "GUI/reported.h"
#include "GUI/selectionframe.h"
#include "Paint/brushcontexedwrapper.h"
#include "modalhooks.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

BrushWidget::BrushWidget(BrushContexedWrapper* const brushCWrapper, QWidget* const parent)
    : QWidget(parent), mBrushCWrapper(brushCWrapper)
{
    setFixedSize(64, 64);
    // A tile without a wrapper stays blank and ignores presses.
    if (!brushCWrapper)
        return;
    connect(brushCWrapper, &BrushContexedWrapper::selectionChanged, this,
            [this](const bool isSelected) {
                if (isSelected)
                    emit selected(mBrushCWrapper);
                update();
            });
    connect(brushCWrapper, &BrushContexedWrapper::bookmarkedChanged, this,
            qOverload<>(&QWidget::update));
}

void BrushWidget::mousePressEvent(QMouseEvent* const e)
{
    if (!mBrushCWrapper)
        return;
    if (e->button() == Qt::RightButton) {
        const bool bookmarked = mBrushCWrapper->bookmarked();
        QMenu menu(this);
        menu.addAction(bookmarked ? "Unbookmark" : "Bookmark");
        // The text of the chosen action decides, so what is done is what the user read, even if
        // the bookmark changed while the menu was open.
        const auto chosen = ModalHooks::sExecMenu(&menu, e->globalPos());
        if (chosen && mBrushCWrapper) {
            gReported([&] {
                if (chosen->text() == "Bookmark")
                    mBrushCWrapper->bookmark();
                else
                    mBrushCWrapper->unbookmark();
            });
        }
        update();
    } else if (e->button() == Qt::LeftButton) {
        // Slots run by setSelected may delete the wrapper, hence the second test. triggered is
        // sent even for a brush that was selected already.
        gReported([&] {
            mBrushCWrapper->setSelected(true);
            if (mBrushCWrapper)
                emit triggered(mBrushCWrapper);
        });
        update();
    }
}

void BrushWidget::enterEvent(QEvent*)
{
    mHovered = true;
    update();
}

void BrushWidget::leaveEvent(QEvent*)
{
    mHovered = false;
    update();
}

void BrushWidget::paintEvent(QPaintEvent*)
{
    if (!mBrushCWrapper)
        return;
    QPainter p(this);
    const BrushData& brush = mBrushCWrapper->getBrushData();
    if (brush.fIcon.isNull()) {
        // a brush without a preview is told by its name; a long one breaks anywhere
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWrapAnywhere,
                   brush.fName);
    } else {
        p.drawImage(rect(), brush.fIcon, brush.fIcon.rect());
    }
    if (mBrushCWrapper->bookmarked()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 175, 255));
        // A QRect made of two corner points includes both: 5 to 11 is a dot 7 pixels wide.
        p.drawEllipse(QRect(QPoint(5, 5), QPoint(11, 11)));
        // The frame below is drawn without antialiasing, with or without a bookmark dot.
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    gDrawSelectionFrame(p, size(), mBrushCWrapper->selected(), mHovered);
}

BrushContexedWrapper* BrushWidget::getBrushWrapper() const
{
    return mBrushCWrapper;
}
