/*
 * Reports an action's shortcut event as handled without triggering, and passes other events on.
 */
#include "noshortcutaction.h"

#include <QEvent>

NoShortcutAction::NoShortcutAction(const QString& text, QObject* const parent)
    : QAction(text, parent)
{
}

bool NoShortcutAction::event(QEvent* const event)
{
    if (event->type() == QEvent::Shortcut)
        return true;
    return QAction::event(event);
}
