#ifndef BOOKMARKEDBRUSHES_H
#define BOOKMARKEDBRUSHES_H

#include "GUI/bookmarkedwidget.h"

class BrushesContext;

// The bookmarked brushes of one brush context.
class BookmarkedBrushes : public BookmarkedWidget
{
public:
    BookmarkedBrushes(bool vertical, int itemSize, BrushesContext* context,
                      QWidget* parent = nullptr);

private:
    BrushesContext* const mContext;
};

#endif // BOOKMARKEDBRUSHES_H
