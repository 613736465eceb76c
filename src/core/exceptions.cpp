#include "exceptions.h"

#include <QMessageBox>

std::string operator+(const std::string& s, const QString& q)
{
    return s + q.toUtf8().toStdString();
}

std::string operator<<(const std::string& s, const QString& q)
{
    return s + q;
}

std::string operator>>(const QString& q, const std::string& s)
{
    return q.toUtf8().toStdString() + s;
}

QDebug operator<<(QDebug d, const std::string& s)
{
    return d << s.c_str();
}

std::string gFailureText(int line, const char* file, const char* function,
                         const std::string& message)
{
    std::string name(file);
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    return std::to_string(line) + "  :  " + name + "  :  " + function + "()\n  " + message;
}

void gThrowNested(const std::string& text)
{
    std::throw_with_nested(std::runtime_error(text));
}

bool isExceptionNested(const std::exception& e)
{
    const auto nested = dynamic_cast<const std::nested_exception*>(&e);
    return nested && nested->nested_ptr();
}

static void gDefaultMessageBox(bool fatal, const QString& title, const QString& text)
{
    QMessageBox box(fatal ? QMessageBox::Critical : QMessageBox::Warning, title, text);
    box.exec();
}

static MessageBoxHook& gMessageBoxHook()
{
    static MessageBoxHook hook = gDefaultMessageBox;
    return hook;
}

MessageBoxHook gSetMessageBoxHook(const MessageBoxHook& hook)
{
    const auto old = gMessageBoxHook();
    gMessageBoxHook() = hook ? hook : MessageBoxHook(gDefaultMessageBox);
    return old;
}

void gPrintException(const bool fatal, const QString& text)
{
    const QString title = QString(fatal ? "Fatal" : "Critical") + " Error";
    gMessageBoxHook()(fatal, title, text);
}

void gPrintException(const QString& text)
{
    gPrintException(false, text);
}

static QString levelLine(const unsigned int level, const QString& what)
{
    return QString::number(level) + ") " + what;
}

void _gPrintException(const std::exception& e, QString text, const unsigned int level,
                      const bool fatal)
{
    text = levelLine(level, QString::fromUtf8(e.what())) + "\n " + text;
    qCritical() << QString::number(level) + ")" << e.what();
    if (isExceptionNested(e)) {
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception& nested) {
            return _gPrintException(nested, text, level + 1, fatal);
        } catch (...) {
            // Not a std::exception: still show what the outer levels know.
            text = levelLine(level + 1, "Unknown error") + "\n " + text;
            qCritical() << QString::number(level + 1) + ")"
                        << "Unknown error";
        }
    }
    gPrintException(fatal, text);
}

void gPrintExceptionCritical(const std::exception& e)
{
    _gPrintException(e, QString(), 0, false);
}

void gPrintExceptionFatal(const std::exception& e)
{
    _gPrintException(e, QString(), 0, true);
}

void gPrintExceptionCritical(const std::exception_ptr& eptr)
{
    if (!eptr)
        return;
    try {
        std::rethrow_exception(eptr);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void gPrintExceptionFatal(const std::exception_ptr& eptr)
{
    if (!eptr)
        return;
    try {
        std::rethrow_exception(eptr);
    } catch (const std::exception& e) {
        gPrintExceptionFatal(e);
    }
}

QString gAllTextFromException(const std::exception& e, QString text, const unsigned int level)
{
    const QString line = levelLine(level, QString::fromUtf8(e.what()));
    text = text.isEmpty() ? line : text + "\n" + line;
    qCritical() << QString::number(level) + ")" << e.what();
    if (isExceptionNested(e)) {
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception& nested) {
            return gAllTextFromException(nested, text, level + 1);
        } catch (...) {
            return text + "\n" + levelLine(level + 1, "Unknown error");
        }
    }
    return text;
}
