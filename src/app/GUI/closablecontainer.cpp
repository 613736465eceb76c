/*
 * Folds a content area under a label row by means of a checkable arrow button. The arrow's checked
 * state is the record of whether the content is open; setContentVisible keeps the icon, the
 * content and that state in step, whether the change comes from a click or from code. The optional
 * check box is independent of the folding and exists only while the container is checkable.
 */
#include "closablecontainer.h"

#include "Private/ksettings.h"
#include "sizesetter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

ClosableContainer::ClosableContainer(QWidget* const parent)
    : QWidget(parent), mMainLayout(new QHBoxLayout(this)), mVLayout(new QVBoxLayout),
      mContentWidget(new QWidget(this)), mContentLayout(new QVBoxLayout(mContentWidget)),
      mContentArrow(new QPushButton(this))
{
    mMainLayout->setAlignment(Qt::AlignTop);
    mContentArrow->setObjectName("iconButton");
    mContentArrow->setCheckable(true);
    kSizesUI::widget.add(mContentArrow, [this](const int size) {
        mContentArrow->setFixedSize(size, size);
        mContentArrow->setIconSize(QSize(size, size));
    });
    mMainLayout->addWidget(mContentArrow, 0, Qt::AlignTop);
    mVLayout->setAlignment(Qt::AlignTop);
    mVLayout->setContentsMargins(0, 0, 0, 0);
    mVLayout->setSpacing(0);
    mMainLayout->addLayout(mVLayout);
    mContentLayout->setAlignment(Qt::AlignTop);
    mVLayout->addWidget(mContentWidget);
    connect(mContentArrow, &QPushButton::toggled, this, &ClosableContainer::setContentVisible);
    // The arrow starts unchecked, so no toggled signal would come; this direct call sets the first
    // icon and hides the content.
    setContentVisible(false);
}

void ClosableContainer::setLabelWidget(QWidget* const widget)
{
    // The container owns its label, and replacing it destroys the previous one. A null widget just
    // removes the label.
    delete mLabelWidget;
    mLabelWidget = widget;
    // Index 0 keeps the label above the content widget, which is already in this layout.
    if (widget)
        mVLayout->insertWidget(0, widget);
}

void ClosableContainer::addContentWidget(QWidget* const widget)
{
    mContents << widget;
    mContentLayout->addWidget(widget);
}

void ClosableContainer::setContentVisible(const bool visible)
{
    const QString arrow = visible ? "/down-arrow.png" : "/right-arrow.png";
    mContentArrow->setIcon(QIcon(kSettings::sIconsDir() + arrow));
    mContentWidget->setVisible(visible);
    // Called from code, this checks the arrow, whose toggled signal enters this method again with
    // the same value; the states then match and the recursion ends. After a click they match from
    // the start.
    if (mContentArrow->isChecked() != visible)
        mContentArrow->setChecked(visible);
}

bool ClosableContainer::contentVisible() const
{
    return mContentArrow->isChecked();
}

void ClosableContainer::setCheckable(const bool checkable)
{
    // A repeated call changes nothing, so an existing check box keeps its state.
    if (checkable == bool(mCheckBox))
        return;
    if (!checkable) {
        delete mCheckBox;
        mCheckBox = nullptr;
        return;
    }
    mCheckBox = new QCheckBox(this);
    kSizesUI::widget.add(mCheckBox,
                         [this](const int size) { mCheckBox->setFixedSize(size, size); });
    mMainLayout->insertWidget(0, mCheckBox, 0, Qt::AlignTop);
    // A new box starts checked, so isChecked gives the same answer as before the box was added.
    mCheckBox->setChecked(true);
}

void ClosableContainer::setChecked(const bool checked)
{
    // Without a check box the value is dropped, not remembered for a box added later.
    if (mCheckBox)
        mCheckBox->setChecked(checked);
}

bool ClosableContainer::isChecked() const
{
    return !mCheckBox || mCheckBox->isChecked();
}
