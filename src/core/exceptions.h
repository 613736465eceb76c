#ifndef EXCEPTIONS_H
#define EXCEPTIONS_H

#include <QDebug>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

// Failures are std::runtime_error thrown with std::throw_with_nested, so a handler
// that adds context keeps the failure it was handling as the nested level.

std::string operator+(const std::string& s, const QString& q);
std::string operator<<(const std::string& s, const QString& q);
std::string operator>>(const QString& q, const std::string& s);
QDebug operator<<(QDebug d, const std::string& s);

// "line  :  file  :  function()\n  message"
std::string gFailureText(int line, const char* file, const char* function,
                         const std::string& message);

[[noreturn]] void gThrowNested(const std::string& text);

#define RuntimeThrow(...)                                                                          \
    gThrowNested(gFailureText(__LINE__, __FILE__, __func__, std::string() + __VA_ARGS__))

// For failures whose text is meant for the user unchanged (script and bindings errors).
#define PlainThrow(...) gThrowNested(std::string() + __VA_ARGS__)

bool isExceptionNested(const std::exception& e);

// text is what the box says; details, where given, behind its "Show Details..."
void gPrintException(const bool fatal, const QString& text, const QString& details = QString());
void gPrintException(const QString& text);
void gPrintExceptionCritical(const std::exception& e);
void gPrintExceptionCritical(const std::exception_ptr& eptr);
// The same from the GUI thread's event loop, once the caller's work is over: a box opened
// inside a call that others wait on (the task scheduler's callbacks, a report's handling)
// would run its own event loop there and keep them waiting while it is open.
void gPrintExceptionCriticalLater(const std::exception_ptr& eptr);
void gPrintExceptionFatal(const std::exception& e);
void gPrintExceptionFatal(const std::exception_ptr& eptr);
void _gPrintException(const std::exception& e, QString text, const unsigned int level,
                      const bool fatal);
QString gAllTextFromException(const std::exception& e, QString text, const unsigned int level);
// the whole trail of a held failure, from level 0
QString gAllTextFromException(const std::exception_ptr& eptr);
// The innermost known failure's message as a user reads it: without the line, file and
// function where it was thrown, its lines joined into one ("Could not open x: Permission
// denied"). The whole trail stays for the log and the box's details.
QString gInnermostMessage(const std::exception& e);
QString gInnermostMessage(const std::exception_ptr& eptr);

// Every message box of the printers goes through this hook so that tests and
// headless runs never block. The default shows a modal QMessageBox with the details
// behind its "Show Details..." button.
using MessageBoxHook = std::function<void(bool fatal, const QString& title, const QString& text,
                                          const QString& details)>;
MessageBoxHook gSetMessageBoxHook(const MessageBoxHook& hook);

#endif // EXCEPTIONS_H
