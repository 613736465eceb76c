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
    // the bar's own width, not its geometry's: a bar never shown yet keeps a default
    // geometry 100 pixels wide, which took half of a narrow list
    const int bar = verticalScrollBar()->sizeHint().width();
    mDisplayedGradients->setFixedWidth(e->size().width() - bar);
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
