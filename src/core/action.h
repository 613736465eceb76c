#ifndef ACTION_H
#define ACTION_H

#include <QObject>

#include <functional>

class QAction;

// One command of the catalogue: whether it can run now, what it does and its
// menu text, bound to any number of QActions that follow it.
class Action : public QObject
{
    Q_OBJECT
public:
    Action(const std::function<bool()>& canExecute, const std::function<void()>& execute,
           const std::function<QString()>& text, QObject* parent);
    Action(const std::function<bool()>& canExecute, const std::function<void()>& execute,
           const QString& text, QObject* parent);

    // the QAction runs the command and takes its state and text now and later
    void connect(QAction* action);

    bool canExecute() const { return canExecuteFunction(); }
    // a failure is reported and goes no further: it must not end the program
    void execute() const;
    QString text() const { return textFunction(); }

    // emitted every time, without comparing with the previous state
    void raiseCanExecuteChanged();
    void raiseTextChanged();
signals:
    void canExecuteChanged(bool);
    void textChanged(const QString&);

protected:
    std::function<bool()> canExecuteFunction;
    std::function<void()> executeFunction;
    std::function<QString()> textFunction;
};

// A command whose changes form one undo set named after its text; the name
// is given before the command runs, so a set already named keeps its name.
class UndoableAction : public Action
{
    Q_OBJECT
public:
    UndoableAction(const std::function<bool()>& canExecute, const std::function<void()>& execute,
                   const std::function<QString()>& text,
                   const std::function<void(const QString&)>& pushName, QObject* parent);
    UndoableAction(const std::function<bool()>& canExecute, const std::function<void()>& execute,
                   const QString& text, const std::function<void(const QString&)>& pushName,
                   QObject* parent);
};

#endif // ACTION_H
