#include "exceptions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <utility>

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

static void gDefaultMessageBox(bool fatal, const QString& title, const QString& text,
                               const QString& details)
{
    QMessageBox box(fatal ? QMessageBox::Critical : QMessageBox::Warning, title, text);
    box.setDetailedText(details);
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

namespace {

// Boxes reported while a widget holds the mouse: a drag on the canvas or a slider, a keyboard
// transform. A box then gets none of the clicks, which go to the holder, and would break into
// the drag; so the boxes wait, each said once, until the mouse is let go, and the drag goes on.
// Nothing tells when a grab ends: a timer looks while boxes wait. GUI thread only.
class HeldReports : public QObject
{
public:
    explicit HeldReports(QObject* const parent) : QObject(parent)
    {
        mCheck.setInterval(50);
        connect(&mCheck, &QTimer::timeout, this, [this] { showWhenFree(); });
    }

    // false when nothing holds the mouse: the box may show now
    static bool sHold(const QString& title, const QString& text, const QString& details)
    {
        const auto app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread() || !QWidget::mouseGrabber())
            return false;
        static QPointer<HeldReports> sHeld;
        if (!sHeld)
            sHeld = new HeldReports(app);
        const Report report{title, text, details};
        if (!sHeld->mReports.contains(report))
            sHeld->mReports << report;
        sHeld->mCheck.start();
        return true;
    }

private:
    struct Report
    {
        QString title;
        QString text;
        QString details;
        bool operator==(const Report& other) const
        {
            return title == other.title && text == other.text && details == other.details;
        }
    };

    void showWhenFree()
    {
        if (QWidget::mouseGrabber())
            return;
        mCheck.stop();
        for (const Report& report : std::exchange(mReports, {}))
            gMessageBoxHook()(false, report.title, report.text, report.details);
    }

    QTimer mCheck;
    QList<Report> mReports;
};

} // namespace

void gPrintException(const bool fatal, const QString& text, const QString& details)
{
    const QString title = QString(fatal ? "Fatal" : "Critical") + " Error";
    // a fatal failure ends the program: it is told at once
    if (!fatal && HeldReports::sHold(title, text, details))
        return;
    gMessageBoxHook()(fatal, title, text, details);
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
    gPrintException(fatal, gInnermostMessage(e), text);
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

void gPrintExceptionCriticalLater(const std::exception_ptr& eptr)
{
    if (!eptr)
        return;
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app)
        return gPrintExceptionCritical(eptr);
    QMetaObject::invokeMethod(
        app, [eptr]() { gPrintExceptionCritical(eptr); }, Qt::QueuedConnection);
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

QString gAllTextFromException(const std::exception_ptr& eptr)
{
    try {
        std::rethrow_exception(eptr);
    } catch (const std::exception& e) {
        return gAllTextFromException(e, QString(), 0);
    } catch (...) {
        return levelLine(0, "Unknown error");
    }
}

namespace {

// the message of a gFailureText() without its first line, any other text as it is
QString withoutPlace(const QString& what)
{
    const int end = what.indexOf('\n');
    const QString first = what.left(end);
    const bool place = end > 0 && first.count("  :  ") >= 2 && first.endsWith("()");
    return place ? what.mid(end + 1) : what;
}

QString joinedLines(const QString& text)
{
    QString joined;
    for (const QString& each : text.split('\n')) {
        const QString line = each.trimmed();
        if (line.isEmpty())
            continue;
        if (!joined.isEmpty()) {
            // a line that ends a sentence or announces the next goes on with a space
            const QChar last = joined.back();
            joined += QString(".:!?").contains(last) ? " " : ": ";
        }
        joined += line;
    }
    return joined;
}

} // namespace

QString gInnermostMessage(const std::exception& e)
{
    if (isExceptionNested(e)) {
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception& nested) {
            return gInnermostMessage(nested);
        } catch (...) {
            // what the known levels say tells more than "Unknown error"
        }
    }
    const QString what = QString::fromUtf8(e.what());
    const QString message = withoutPlace(what);
    // a text thrown for the user as it stands keeps its lines
    const QString summary = message == what ? what.trimmed() : joinedLines(message);
    return summary.isEmpty() ? "Unknown error" : summary;
}

QString gInnermostMessage(const std::exception_ptr& eptr)
{
    if (!eptr)
        return QString();
    try {
        std::rethrow_exception(eptr);
    } catch (const std::exception& e) {
        return gInnermostMessage(e);
    } catch (...) {
        return "Unknown error";
    }
}
