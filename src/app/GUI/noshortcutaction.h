#ifndef NOSHORTCUTACTION_H
#define NOSHORTCUTACTION_H

#include <QAction>

// A menu entry that shows a shortcut the views handle themselves: the key reaches them
// through the main window's key routing, and the shortcut Qt tries afterwards is swallowed
// here, so the command runs once. Mouse, menu navigation and trigger() work as usual.
class NoShortcutAction : public QAction
{
    Q_OBJECT
public:
    explicit NoShortcutAction(const QString& text, QObject* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

#endif // NOSHORTCUTACTION_H
