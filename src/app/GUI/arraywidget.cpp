/*
 * Lays widgets between a previous and a next button and shows a run of them starting at
 * mFirstVisible. Stepping, inserting and changing the orientation end in updateShown, which sets
 * the visibility of the items and the enabled state of the buttons. The list and the layout keep
 * the same order, the layout one slot ahead because the previous button takes slot 0. The
 * constructor calls setOrientation to create the layout, which insertWidget needs.
 */
#include "arraywidget.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QStyle>

ArrayWidget::ArrayWidget(const Qt::Orientation orientation, QWidget* const parent)
    : QWidget(parent), mNextButton(new QPushButton(this)), mPrevButton(new QPushButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (const auto button : {mNextButton, mPrevButton})
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    setOrientation(orientation);
    connect(mNextButton, &QPushButton::pressed, this, &ArrayWidget::nextButtonPressed);
    connect(mPrevButton, &QPushButton::pressed, this, &ArrayWidget::prevButtonPressed);
}

void ArrayWidget::setOrientation(const Qt::Orientation orientation)
{
    // A widget accepts only one layout, so the old one goes before its replacement is made.
    // Deleting a layout leaves its widgets alive, so buttons and items can be added again.
    delete mLayout;
    mOrientation = orientation;
    const bool vertical = orientation == Qt::Vertical;
    if (vertical)
        mLayout = new QVBoxLayout(this);
    else
        mLayout = new QHBoxLayout(this);
    mLayout->addWidget(mPrevButton, 0, vertical ? Qt::AlignBottom : Qt::AlignRight);
    mLayout->addWidget(mNextButton, 0, vertical ? Qt::AlignTop : Qt::AlignLeft);
    // the items go back between the buttons
    for (int i = 0; i < mWidgets.count(); i++)
        mLayout->insertWidget(i + 1, mWidgets.at(i));
    updateShown();
    updateIcons();
}

void ArrayWidget::updateIcons()
{
    const bool vertical = mOrientation == Qt::Vertical;
    const auto style = this->style();
    mNextButton->setIcon(
        style->standardIcon(vertical ? QStyle::SP_ArrowDown : QStyle::SP_ArrowRight));
    mPrevButton->setIcon(style->standardIcon(vertical ? QStyle::SP_ArrowUp : QStyle::SP_ArrowLeft));
}

void ArrayWidget::insertWidget(const int index, QWidget* const widget)
{
    // Reparenting hides a widget, so a new item stays hidden until updateShown at the end decides
    // whether it lies in the window.
    widget->setParent(this);
    mLayout->insertWidget(index + 1, widget);
    mWidgets.insert(index, widget);
    widgetAdded(widget);
    // Trimming follows the insertion: with 10 items and a maximum of 10, inserting at 0 makes 11,
    // and the item now at index 10 is deleted.
    while (mWidgets.count() > mMaximumCount)
        removeWidget(mWidgets.last());
    updateShown();
}

bool ArrayWidget::removeWidget(QWidget* const widget)
{
    if (!mWidgets.removeOne(widget))
        return false;
    delete widget;
    return true;
}

void ArrayWidget::setMaximumCount(const int count)
{
    mMaximumCount = qMax(0, count);
}

void ArrayWidget::setFirstVisible(const int index)
{
    mFirstVisible = index;
    updateShown();
}

void ArrayWidget::nextButtonPressed()
{
    setFirstVisible(mFirstVisible + 1);
}

void ArrayWidget::prevButtonPressed()
{
    setFirstVisible(mFirstVisible - 1);
}

void ArrayWidget::resizeEvent(QResizeEvent* const event)
{
    QWidget::resizeEvent(event);
    updateShown();
}

void ArrayWidget::updateShown()
{
    // The window is half open: with a first item of 2 and a size of 5, end is 7, items 2 to 6
    // show, and the next button is enabled from 8 items on. A size of 0 shows nothing.
    const int end = mWindowSize > 0 ? mFirstVisible + mWindowSize : mFirstVisible;
    for (int i = 0; i < mWidgets.count(); i++)
        mWidgets.at(i)->setVisible(i >= mFirstVisible && i < end);
    mPrevButton->setEnabled(mFirstVisible > 0);
    mNextButton->setEnabled(end < mWidgets.count());
}
