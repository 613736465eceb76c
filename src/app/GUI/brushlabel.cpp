/*
 * Shows a brush's icon scaled into a fixed square and offers a one-entry context menu. The picture
 * comes from setBrush, while the menu acts on the document's current brush, which the context maps
 * to the wrapper that is bookmarked.
 */
#include "brushlabel.h"

#include "Paint/brushescontext.h"
#include "document.h"
#include "modalhooks.h"

#include <QMenu>

BrushLabel::BrushLabel(BrushesContext* const context) : mContext(context)
{
    setStyleSheet("QWidget {background: white;}");
    setFixedSize(48, 48);
    connect(this, &TriggerLabel::requestContextMenu, this, &BrushLabel::openBookmarkMenu);
}

void BrushLabel::setBrush(BrushContexedWrapper* const brush)
{
    if (brush) {
        setPixmap(QPixmap::fromImage(brush->getBrushData().fIcon.scaled(
            width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    QPixmap blank(size());
    blank.fill(Qt::white);
    setPixmap(blank);
}

void BrushLabel::openBookmarkMenu(const QPoint& globalPos)
{
    if (!Document::sInstance || !Document::sInstance->getBrush())
        return;
    QMenu menu(this);
    menu.addAction("Bookmark");
    // Null when the menu is dismissed. The action belongs to the local menu, so it is valid only
    // until this function returns.
    const QAction* const chosen = ModalHooks::sExecMenu(&menu, globalPos);
    if (!chosen || chosen->text() != "Bookmark" || !mContext)
        return;
    if (BrushContexedWrapper* const wrapper =
            mContext->brushWrapper(Document::sInstance->getBrush()))
        wrapper->bookmark();
}
