/*
 * Stacks a centre widget and two optional side strips without a layout. Changes of tool mode or of
 * the user's choice go through updateVisibility, which shows or hides the strips and then refits
 * them; a resize refits the strips and stretches the centre. Hidden strips are skipped, which is
 * why showing them must be followed by a refit.
 */
#include "centralwidget.h"

#include "GUI/bookmarkedwidget.h"
#include "sizesetter.h"

#include <QResizeEvent>

CentralWidget::CentralWidget(QWidget* const left, QWidget* const center, QWidget* const right,
                             QWidget* const parent)
    : QWidget(parent), mLeft(left), mCenter(center), mRight(right)
{
    setContentsMargins(0, 0, 0, 0);
    const int w = kSizesUI::widget.get();
    mCenter->setParent(this);
    if (mLeft) {
        mLeft->setParent(this);
        mLeft->move(0, w);
    }
    if (mRight) {
        mRight->setParent(this);
        mRight->move(width() - mRight->width(), w);
    }
    updateVisibility();
}

void CentralWidget::setBookmarksVisible(const bool visible)
{
    mBookmarksShown = visible;
    updateVisibility();
}

void CentralWidget::setCanvasMode(const CanvasMode mode)
{
    mCanvasMode = mode;
    updateVisibility();
}

void CentralWidget::resizeEvent(QResizeEvent* const event)
{
    updateSideWidgets();
    mCenter->resize(event->size());
}

void CentralWidget::updateVisibility()
{
    // Both conditions are stored separately, so the user's choice survives a switch to another
    // tool and back.
    const bool shown = mCanvasMode == CanvasMode::paint && mBookmarksShown;
    if (mLeft)
        mLeft->setVisible(shown);
    if (mRight)
        mRight->setVisible(shown);
    updateSideWidgets();
}

void CentralWidget::updateSideWidgets()
{
    const int w = kSizesUI::widget.get();
    // isVisibleTo ignores whether this widget itself is on screen yet, so strips are also fitted
    // before the window is first shown.
    if (mLeft && mLeft->isVisibleTo(this))
        fitStrip(mLeft);
    if (mRight && mRight->isVisibleTo(this)) {
        // fitted first, so that a strip whose width changes stays flush with the edge
        fitStrip(mRight);
        mRight->move(width() - mRight->width(), w);
    }
}

void CentralWidget::fitStrip(QWidget* const strip)
{
    // a strip fits its contents within the height left below one widget size
    strip->setMaximumHeight(height() - kSizesUI::widget.get());
    // This kind places its items by hand and has no layout to give a size hint, so it computes its
    // length from its item count.
    if (const auto bookmarks = dynamic_cast<BookmarkedWidget*>(strip))
        bookmarks->updateSize();
    else
        strip->adjustSize();
}
