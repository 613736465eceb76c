/*
 * Keeps a pool of row widgets just large enough for the visible height and has the subclass rebind
 * them when the top, the height or the row size changes. The set and refresh methods act at once.
 * The plan methods only raise a flag and post one event, which event() later turns into the passes
 * that were asked for. Both ways end in the list's updateHeight and in
 * updateVisibleWidgetsContent.
 */
#include "scrollvisiblepartbase.h"

#include "minimalscrollwidget.h"
#include "sizesetter.h"

#include <QCoreApplication>

ScrollVisiblePartBase::ScrollVisiblePartBase(MinimalScrollWidget* const list) : mParentWidget(list)
{
    connect(&kSizesUI::widget, &SizeSetter::sizeChanged, this, [this]() {
        mParentWidget->updateHeight();
        fitRowCount();
    });
}

void ScrollVisiblePartBase::setVisibleTop(const int top)
{
    mVisibleTop = top;
    updateVisibleWidgetsContent();
}

void ScrollVisiblePartBase::setVisibleHeight(const int height)
{
    setFixedHeight(height);
    mVisibleHeight = height;
    fitRowCount();
}

void ScrollVisiblePartBase::fitRowCount()
{
    const int h = kSizesUI::widget.get();
    // Rounded up so that a partly visible last row gets a widget too: a height of 50 with rows of
    // 20 gives (50 + 19) / 20 = 3. A row size of zero gives no rows instead of a division by zero.
    const int count = h > 0 ? (mVisibleHeight + h - 1) / h : 0;
    while (mSingleWidgets.count() < count)
        mSingleWidgets << createNewSingleWidget();
    while (mSingleWidgets.count() > count)
        delete mSingleWidgets.takeLast();
    for (int i = 0; i < mSingleWidgets.count(); i++) {
        QWidget* const row = mSingleWidgets.at(i);
        row->move(row->x(), i * h);
        row->setFixedWidth(width() - row->x());
    }
    updateVisibleWidgetsContent();
}

void ScrollVisiblePartBase::updateRowWidths()
{
    for (QWidget* const row : mSingleWidgets)
        row->setFixedWidth(width() - row->x());
}

void ScrollVisiblePartBase::postUpdate()
{
    if (mUpdatePosted)
        return;
    mUpdatePosted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void ScrollVisiblePartBase::planContentUpdate()
{
    mContentUpdatePlanned = true;
    postUpdate();
}

void ScrollVisiblePartBase::planHeightUpdate()
{
    mHeightUpdatePlanned = true;
    postUpdate();
}

void ScrollVisiblePartBase::planFullUpdate()
{
    planHeightUpdate();
    planContentUpdate();
}

void ScrollVisiblePartBase::refreshListHeight()
{
    mParentWidget->updateHeight();
}

void ScrollVisiblePartBase::refreshHeightAndContent()
{
    mParentWidget->updateHeight();
    updateVisibleWidgetsContent();
}

bool ScrollVisiblePartBase::event(QEvent* const event)
{
    if (event->type() != QEvent::User)
        return QWidget::event(event);
    // Cleared before the passes run, so a plan made during them posts a new event instead of being
    // lost.
    mUpdatePosted = false;
    if (mHeightUpdatePlanned) {
        mHeightUpdatePlanned = false;
        mParentWidget->updateHeight();
    }
    if (mContentUpdatePlanned) {
        mContentUpdatePlanned = false;
        updateVisibleWidgetsContent();
    }
    update();
    return true;
}
