#ifndef MENUENTRY_H
#define MENUENTRY_H

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace kelotest {

// The entry among the actions by the texts leading to it through their sub-menus; null when
// one of them is missing. Sections and separators are no entries, whatever their text.
inline QAction* menuEntry(QList<QAction*> entries, const QStringList& path)
{
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        for (QAction* const entry : entries) {
            if (!entry->isSeparator() && entry->text() == text)
                found = entry;
        }
        if (!found)
            return nullptr;
        entries = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// An entry of a menu bar by the texts leading to it, e.g. {"View", "Docks", "Align"}. Header
// only: the start-up driver links no test support.
inline QAction* menuEntry(const QMenuBar* const bar, const QStringList& path)
{
    return menuEntry(bar->actions(), path);
}

// An entry of a context menu by the texts leading to it, e.g. {"Actions", "Reload"}.
inline QAction* menuEntry(const QMenu* const menu, const QStringList& path)
{
    return menuEntry(menu->actions(), path);
}

} // namespace kelotest

#endif // MENUENTRY_H
