#ifndef FAKEMENUBAR_H
#define FAKEMENUBAR_H

#include <QWidget>

class QAction;
class QHBoxLayout;
class QIcon;
class QMenu;

// A menu bar made of push buttons, one per menu or action, left to right in the order
// added, as high as the interface's widget size; the panes use it for their menus.
class FakeMenuBar : public QWidget
{
    Q_OBJECT
public:
    explicit FakeMenuBar(QWidget* parent = nullptr);

    // the button pops the menu up and takes its title
    void addMenu(QMenu* menu);
    QMenu* addMenu(const QString& title);
    QMenu* addMenu(const QIcon& icon, const QString& iconText);
    void addAction(QAction* action);
    QAction* addAction(const QString& text);
    QAction* addAction(const QIcon& icon, const QString& iconText);
    void addSeparator();

private:
    QHBoxLayout* mRow;
};

#endif // FAKEMENUBAR_H
