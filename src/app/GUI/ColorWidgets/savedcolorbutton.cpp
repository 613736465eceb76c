/*
 * Paints one bookmarked colour with its selection and hover frame, and reports clicks. A left
 * click just emits the colour, leaving the selected state to whoever calls setSelected; a right
 * click asks the document to remove the bookmark.
 */
#include "savedcolorbutton.h"

#include "GUI/reported.h"
#include "GUI/selectionframe.h"
#include "document.h"
#include "modalhooks.h"
#include "sizesetter.h"
#include "uiglobals.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

SavedColorButton::SavedColorButton(const QColor& color, QWidget* const parent)
    : QWidget(parent), mColor(color)
{
    const int side = kSizesUI::widget.get();
    setFixedSize(side, side);
}

void SavedColorButton::setSelected(const bool selected)
{
    mSelected = selected;
    update();
}

void SavedColorButton::mousePressEvent(QMouseEvent* const e)
{
    if (e->button() == Qt::LeftButton) {
        gReported([&] { emit selected(mColor); });
    } else if (e->button() == Qt::RightButton) {
        QMenu menu(this);
        menu.addAction("Unbookmark");
        // The menu has a single action, so any choice means removal; dismissing it, or having no
        // document, changes nothing.
        if (!ModalHooks::sExecMenu(&menu, e->globalPos()) || !Document::sInstance)
            return;
        // the removal deletes this button later; keep the colour by value
        const QColor color = mColor;
        gReported([color] { Document::sInstance->removeBookmarkColor(color); });
    }
}

void SavedColorButton::enterEvent(QEvent*)
{
    mHovered = true;
    update();
}

void SavedColorButton::leaveEvent(QEvent*)
{
    mHovered = false;
    update();
}

void SavedColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // The mesh goes down first so that it shows through a translucent fill.
    if (mColor.alpha() != 255 && ALPHA_MESH_PIX)
        p.drawTiledPixmap(0, 0, w, h, *ALPHA_MESH_PIX);
    p.fillRect(0, 0, w, h, mColor);
    p.setPen(Qt::black);
    // A one pixel pen draws a rectangle one pixel larger than its given size, hence the -1. The
    // white one keeps three pixels clear on every side: at width 20 it runs from column 3 to 16.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(Qt::white);
    p.drawRect(3, 3, w - 7, h - 7);
    gDrawSelectionFrame(p, size(), mSelected, mHovered);
}
