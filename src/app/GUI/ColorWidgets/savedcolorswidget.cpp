/*
 * Mirrors the document's bookmark list as buttons. The constructor copies the existing bookmarks,
 * then the document's added and removed signals keep the row current, and a click on a button is
 * passed on as colorSet. Without a document the row starts empty and hidden.
 */
#include "savedcolorswidget.h"

#include "GUI/flowlayout.h"
#include "document.h"
#include "savedcolorbutton.h"

SavedColorsWidget::SavedColorsWidget(QWidget* const parent)
    : QWidget(parent), mMainLayout(new FlowLayout(this, -1, -1, -1))
{
    if (const auto document = Document::sInstance) {
        for (const QColor& color : document->getColorBookmarks())
            addColor(color);
        connect(document, &Document::bookmarkColorAdded, this, &SavedColorsWidget::addColor);
        connect(document, &Document::bookmarkColorRemoved, this, &SavedColorsWidget::removeColor);
    }
    updateVisibility();
}

void SavedColorsWidget::addColor(const QColor& color)
{
    const auto button = new SavedColorButton(color, this);
    connect(button, &SavedColorButton::selected, this, &SavedColorsWidget::colorSet);
    mMainLayout->addWidget(button);
    mButtons << button;
    updateVisibility();
}

void SavedColorsWidget::removeColor(const QColor& color)
{
    for (int i = 0; i < mButtons.count(); i++) {
        // Compares 8-bit ARGB, so colours built from different models still match. The loop stops
        // after one hit, leaving a second button of the same colour in place.
        if (mButtons.at(i)->getColor().rgba() != color.rgba())
            continue;
        const auto button = mButtons.takeAt(i);
        mMainLayout->removeWidget(button);
        // Deferred because the removal can start in this button's own mouse handler, which is
        // still running.
        button->deleteLater();
        break;
    }
    updateVisibility();
}

void SavedColorsWidget::setColor(const QColor& color)
{
    for (const auto button : mButtons)
        button->setSelected(button->getColor().rgba() == color.rgba());
}

void SavedColorsWidget::updateVisibility()
{
    const bool visible = !mButtons.isEmpty();
    // showing a widget without a parent would open it as a window of its own
    if (visible && !parentWidget())
        return;
    setVisible(visible);
}
