#ifndef BRUSHLABEL_H
#define BRUSHLABEL_H

#include "GUI/triggerlabel.h"

class BrushContexedWrapper;
class BrushesContext;

// The current brush's preview; its menu bookmarks the brush in the context.
class BrushLabel : public TriggerLabel
{
    Q_OBJECT
public:
    // the context must outlive the label
    explicit BrushLabel(BrushesContext* context);

    // null shows a blank white square
    void setBrush(BrushContexedWrapper* brush);

private:
    void openBookmarkMenu(const QPoint& globalPos);

    BrushesContext* const mContext;
};

#endif // BRUSHLABEL_H
