#ifndef BOOKMARKEDCOLORS_H
#define BOOKMARKEDCOLORS_H

#include "GUI/bookmarkedwidget.h"

// The document's bookmarked colours; choosing one makes it the brush colour.
class BookmarkedColors : public BookmarkedWidget
{
public:
    BookmarkedColors(bool vertical, int itemSize, QWidget* parent = nullptr);

private:
    void addColor(const QColor& color);
};

#endif // BOOKMARKEDCOLORS_H
