#include "svgpreview.h"

#include "modalhooks.h"

#include <QContextMenuEvent>
#include <QMenu>

SvgPreview::SvgPreview(QWidget* const parent) : QWebEngineView(parent) {}

void SvgPreview::contextMenuEvent(QContextMenuEvent* const event)
{
    const auto menu = new QMenu(this);
    menu->addAction(QIcon::fromTheme("view-refresh"), "Restart", this, &QWebEngineView::reload);
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    ModalHooks::sExecMenu(menu, event->globalPos());
}
