#include "timelinehighlightwidget.h"

#include "Private/ksettings.h"
#include "sizesetter.h"

#include <QMouseEvent>
#include <QPainter>

TimelineHighlightWidget::TimelineHighlightWidget(const bool track, QWidget* const parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(track);
    // the settings dialog writes the colours; show them without waiting for the next paint
    if (kSettings* const settings = kSettings::sInstance)
        connect(settings, &kSettings::settingsChanged, this, qOverload<>(&QWidget::update));
}

void TimelineHighlightWidget::setHoveredRow(const int row)
{
    // a chain of partners stops at the first that already shows the row
    for (TimelineHighlightWidget* overlay = this; overlay && overlay->mHoveredRow != row;
         overlay = overlay->mOther) {
        overlay->mHoveredRow = row;
        overlay->update();
    }
}

void TimelineHighlightWidget::paintEvent(QPaintEvent*)
{
    const kSettings* const settings = kSettings::sInstance;
    const int h = kSizesUI::widget.get();
    if (!settings || h <= 0)
        return;
    QPainter p(this);
    if (settings->timelineAlternateRow) {
        for (int y = 0; y <= height() - 1; y += 2 * h)
            p.fillRect(0, y, width(), h, settings->timelineAlternateRowColor);
    }
    if (settings->timelineHighlightRow && mHoveredRow >= 0)
        p.fillRect(0, mHoveredRow * h, width(), h, settings->timelineHighlightRowColor);
}

void TimelineHighlightWidget::mouseMoveEvent(QMouseEvent* const event)
{
    const int h = kSizesUI::widget.get();
    if (h > 0)
        setHoveredRow(qRound(event->localPos().y()) / h);
    // the view below handles the move as well
    event->ignore();
}

void TimelineHighlightWidget::leaveEvent(QEvent*)
{
    setHoveredRow(-1);
}
