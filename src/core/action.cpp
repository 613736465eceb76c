/*
 * Turns three functions (can it run, what it does, its text) into a command that QActions can
 * follow. A trigger goes through execute(), which catches and reports exceptions; state and text
 * go the other way, through signals raised by the owner of the command.
 */
#include "action.h"

#include "exceptions.h"

#include <QAction>

Action::Action(const std::function<bool()>& canExecute, const std::function<void()>& execute,
               const std::function<QString()>& text, QObject* parent)
    : QObject(parent), canExecuteFunction(canExecute), executeFunction(execute), textFunction(text)
{
}

Action::Action(const std::function<bool()>& canExecute, const std::function<void()>& execute,
               const QString& text, QObject* parent)
    : Action(
          canExecute, execute, [text]() { return text; }, parent)
{
}

void Action::connect(QAction* action)
{
    QObject::connect(action, &QAction::triggered, this, [this]() { execute(); });
    QObject::connect(this, &Action::canExecuteChanged, action, &QAction::setEnabled);
    QObject::connect(this, &Action::textChanged, action, &QAction::setText);
    // The signals tell later changes only, so the present text and state are set by hand once.
    action->setText(textFunction());
    action->setEnabled(canExecuteFunction());
}

void Action::execute() const
{
    try {
        executeFunction();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void Action::raiseCanExecuteChanged()
{
    emit canExecuteChanged(canExecuteFunction());
}

void Action::raiseTextChanged()
{
    emit textChanged(textFunction());
}

UndoableAction::UndoableAction(const std::function<bool()>& canExecute,
                               const std::function<void()>& execute,
                               const std::function<QString()>& text,
                               const std::function<void(const QString&)>& pushName, QObject* parent)
    : Action(canExecute, execute, text, parent)
{
    // The base constructor has stored the bare execute; this replaces it with one that pushes the
    // name first. Action::execute() then runs both steps inside its try, so a failure in pushName
    // is reported too and the command does not run.
    executeFunction = [text, pushName, execute]() {
        pushName(text());
        execute();
    };
}

UndoableAction::UndoableAction(const std::function<bool()>& canExecute,
                               const std::function<void()>& execute, const QString& text,
                               const std::function<void(const QString&)>& pushName, QObject* parent)
    : UndoableAction(
          canExecute, execute, [text]() { return text; }, pushName, parent)
{
}
