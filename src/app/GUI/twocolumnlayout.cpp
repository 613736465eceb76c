/*
 * Builds two vertical columns side by side and fills them in step, so that a label and its field
 * share a row number. Rows match only while both columns receive equally many items.
 */
#include "twocolumnlayout.h"

#include <QVBoxLayout>

TwoColumnLayout::TwoColumnLayout() : mFirstColumn(new QVBoxLayout), mSecondColumn(new QVBoxLayout)
{
    // The nested columns now belong to this layout.
    addLayout(mFirstColumn);
    addLayout(mSecondColumn);
}

void TwoColumnLayout::addWidgetToFirstColumn(QWidget* const widget)
{
    mFirstColumn->addWidget(widget);
}

void TwoColumnLayout::addWidgetToSecondColumn(QWidget* const widget)
{
    mSecondColumn->addWidget(widget);
}

void TwoColumnLayout::addPair(QWidget* const label, QWidget* const field)
{
    addWidgetToFirstColumn(label);
    addWidgetToSecondColumn(field);
}

void TwoColumnLayout::addPair(QWidget* const label, QLayout* const field)
{
    addWidgetToFirstColumn(label);
    mSecondColumn->addLayout(field);
}

void TwoColumnLayout::addSpacing(const int size)
{
    mFirstColumn->addSpacing(size);
    mSecondColumn->addSpacing(size);
}
