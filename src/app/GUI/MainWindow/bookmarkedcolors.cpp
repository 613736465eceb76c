/*
 * Shows the document's bookmarked colours as buttons, first those it already has and then each one
 * added or removed by signal. A click only sets the document's brush colour; the marking of
 * buttons follows the document's brushColorChanged. Without a document the bar stays empty and
 * unconnected.
 */
#include "bookmarkedcolors.h"

#include "GUI/ColorWidgets/savedcolorbutton.h"
#include "document.h"

BookmarkedColors::BookmarkedColors(const bool vertical, const int itemSize, QWidget* const parent)
    : BookmarkedWidget(vertical, itemSize, parent)
{
    const auto document = Document::sInstance;
    if (!document)
        return;
    for (const QColor& color : document->getColorBookmarks())
        addColor(color);
    connect(document, &Document::bookmarkColorAdded, this, &BookmarkedColors::addColor);
    connect(document, &Document::bookmarkColorRemoved, this, [this](const QColor& color) {
        for (int i = 0; i < count(); i++) {
            const auto button = static_cast<SavedColorButton*>(getWidget(i));
            // Compared as 8-bit RGBA, because QColor's own comparison also tells apart equal
            // colours held in different colour models, such as RGB and HSV.
            if (button->getColor().rgba() != color.rgba())
                continue;
            removeWidget(button);
            return;
        }
    });
    connect(document, &Document::brushColorChanged, this, [this](const QColor& color) {
        for (int i = 0; i < count(); i++) {
            const auto button = static_cast<SavedColorButton*>(getWidget(i));
            button->setSelected(button->getColor().rgba() == color.rgba());
        }
    });
}

void BookmarkedColors::addColor(const QColor& color)
{
    const auto button = new SavedColorButton(color);
    connect(button, &SavedColorButton::selected, this, [](const QColor& chosen) {
        if (Document::sInstance)
            Document::sInstance->setBrushColor(chosen);
    });
    addWidget(button);
}
