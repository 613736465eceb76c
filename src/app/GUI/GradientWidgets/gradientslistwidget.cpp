#include "gradientslistwidget.h"

#include "displayedgradientswidget.h"
#include "sizesetter.h"

#include <QResizeEvent>
#include <QScrollBar>

GradientsListWidget::GradientsListWidget(QWidget* const parent)
    : QScrollArea(parent), mDisplayedGradients(new DisplayedGradientsWidget(this))
{
    kSizesUI::widget.add(this, [this](const int size) {
        setFixedHeight(6 * size);
        verticalScrollBar()->setSingleStep(size);
    });
    setWidget(mDisplayedGradients);
}

void GradientsListWidget::resizeEvent(QResizeEvent* const e)
{
    mDisplayedGradients->setMinimumHeight(e->size().height());
    mDisplayedGradients->updateHeight();
    mDisplayedGradients->setFixedWidth(e->size().width() - verticalScrollBar()->width());
}

void GradientsListWidget::showEvent(QShowEvent* const e)
{
    mDisplayedGradients->update();
    QScrollArea::showEvent(e);
}

void GradientsListWidget::scrollContentsBy(const int dx, const int dy)
{
    mDisplayedGradients->incTop(dy);
    QScrollArea::scrollContentsBy(dx, dy);
}
