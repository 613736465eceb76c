#ifndef MENUENTRY_H
#define MENUENTRY_H

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace kelotest {

// An entry of a menu bar by the texts leading to it, e.g. {"View", "Docks", "Align"}; null
// when one of them is missing. Header only: the start-up driver links no test support.
inline QAction* menuEntry(const QMenuBar* const bar, const QStringList& path)
{
    QList<QAction*> entries = bar->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        for (QAction* const entry : entries) {
            if (entry->text() == text)
                found = entry;
        }
        if (!found)
            return nullptr;
        entries = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

} // namespace kelotest

#endif // MENUENTRY_H
