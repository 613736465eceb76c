#include "svgpreview.h"

#include "modalhooks.h"

#include <QContextMenuEvent>
#include <QMenu>

SvgPreview::SvgPreview(QWidget* const parent) : QWebEngineView(parent) {}

void SvgPreview::contextMenuEvent(QContextMenuEvent* const event)
{
    // the chosen entry acts, not a connection: a replaced menu runs no action itself
    QMenu menu(this);
    QAction* const restart = menu.addAction(QIcon::fromTheme("view-refresh"), "Restart");
    if (ModalHooks::sExecMenu(&menu, event->globalPos()) == restart)
        reload();
}
