#ifndef QACTIONBUTTON_H
#define QACTIONBUTTON_H

#include <QMetaObject>
#include <QPushButton>

class QAction;

// A push button that mirrors an action it does not own: icon (or text), tips, enabled and
// checked state follow the action, and a click triggers it.
class QActionButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QActionButton(QWidget* parent = nullptr);

    void setAction(QAction* action);
    QAction* action() const { return mAction; }
    void updateButtonStatusFromAction();

private:
    QAction* mAction = nullptr;
    QMetaObject::Connection mChangedConn;
    QMetaObject::Connection mClickedConn;
};

#endif // QACTIONBUTTON_H
